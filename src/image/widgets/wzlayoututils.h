#pragma once

class QLayout;

// Empties a layout, nested layouts included, closing every widget; the widgets stay with
// their parent. With deleteItems nested layouts are deleted too; without it they are left
// to the caller (removed, not deleted) and the widgets are hidden.
void clearLayout(QLayout *layout, bool deleteItems);
