#include "output/wztileinputs.h"

#include <QCryptographicHash>

QByteArray WzTileInputs::key() const
{
    if (cell.photographDigest.isEmpty())
        return {};
    return QCryptographicHash::hash(inputsKey(*this), QCryptographicHash::Blake2b_256).toHex();
}
