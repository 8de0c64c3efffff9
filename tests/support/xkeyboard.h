#pragma once

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// A connection of the test's own to an X display, to look at windows and type keys as a user on
// that display would.
class XDisplayClient
{
public:
    explicit XDisplayClient(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection) == 0)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XDisplayClient() { xcb_disconnect(m_connection); }
    XDisplayClient(const XDisplayClient &) = delete;
    XDisplayClient &operator=(const XDisplayClient &) = delete;

    bool connected() const { return m_root != XCB_WINDOW_NONE; }

    // The mapped window with that title, searched through the whole tree (a window manager puts
    // its frame around it); none when there is none.
    xcb_window_t viewableWindowNamed(const QByteArray &title) const { return find(m_root, title); }

    // The pointer rests on the window, as it may where a window appears.
    void movePointerOnto(xcb_window_t window) const
    {
        xcb_warp_pointer(m_connection, XCB_WINDOW_NONE, window, 0, 0, 0, 0, 10, 10);
        sync();
    }

    // Whether the keyboard's focus is on the window or inside it.
    bool focusIsIn(xcb_window_t window) const
    {
        xcb_window_t focus = inputFocus();
        while (focus != XCB_WINDOW_NONE && focus != m_root && focus != XCB_INPUT_FOCUS_POINTER_ROOT) {
            if (focus == window)
                return true;
            focus = parentOf(focus);
        }
        return false;
    }

    // Presses and releases the key where the server sends the keyboard: the focus window, or the
    // window under the pointer where the focus follows the pointer. False when no key has that
    // symbol or nothing would take it.
    bool typeKey(xcb_keysym_t symbol) const
    {
        const xcb_keycode_t code = keycodeOf(symbol);
        xcb_window_t target = inputFocus();
        if (target == XCB_INPUT_FOCUS_POINTER_ROOT || target == XCB_WINDOW_NONE)
            target = deepestUnderPointer();
        if (code == 0 || target == XCB_WINDOW_NONE)
            return false;
        for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = code;
            event.time = XCB_CURRENT_TIME;
            event.root = m_root;
            event.event = target;
            event.child = XCB_WINDOW_NONE;
            event.same_screen = 1;
            const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_send_event(m_connection, 1, target, mask, reinterpret_cast<const char *>(&event));
        }
        sync();
        return true;
    }

private:
    template <typename Reply>
    using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

    // Everything sent has reached the server when its answer to a request comes.
    void sync() const { inputFocus(); }

    xcb_window_t inputFocus() const
    {
        const ReplyPtr<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr), &std::free);
        return reply ? reply->focus : XCB_WINDOW_NONE;
    }

    xcb_window_t parentOf(xcb_window_t window) const
    {
        const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &std::free);
        return tree ? tree->parent : XCB_WINDOW_NONE;
    }

    xcb_window_t deepestUnderPointer() const
    {
        xcb_window_t window = m_root;
        for (;;) {
            const ReplyPtr<xcb_query_pointer_reply_t> pointer(
                xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, window), nullptr), &std::free);
            if (!pointer || pointer->child == XCB_WINDOW_NONE)
                return window == m_root ? XCB_WINDOW_NONE : window;
            window = pointer->child;
        }
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t symbol) const
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        const ReplyPtr<xcb_get_keyboard_mapping_reply_t> mapping(
            xcb_get_keyboard_mapping_reply(m_connection,
                                           xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr),
            &std::free);
        if (!mapping)
            return 0;
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int perCode = mapping->keysyms_per_keycode;
        for (int code = 0; code < count; ++code) {
            for (int level = 0; level < perCode; ++level) {
                if (symbols[code * perCode + level] == symbol)
                    return xcb_keycode_t(setup->min_keycode + code);
            }
        }
        return 0;
    }

    bool viewable(xcb_window_t window) const
    {
        const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    QByteArray titleOf(xcb_window_t window) const
    {
        const ReplyPtr<xcb_get_property_reply_t> name(
            xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr),
            &std::free);
        if (!name)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(name.get())),
                          xcb_get_property_value_length(name.get()));
    }

    xcb_window_t find(xcb_window_t window, const QByteArray &title) const
    {
        if (window != m_root && titleOf(window) == title && viewable(window))
            return window;
        const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (const xcb_window_t found = find(children[i], title); found != XCB_WINDOW_NONE)
                return found;
        }
        return XCB_WINDOW_NONE;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};
