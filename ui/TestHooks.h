#pragma once
// Test hooks, all in one style and all in this header.
//
// A hook stands in for something a headless test cannot do: a person answering
// a message box, a modal window's own event loop. Each hook is a THook in
// namespace TestHooks, empty in the program. The code that would block on a
// person asks the hook first and does the real thing only while no hook is set. A test sets a hook with
// Set(function) and clears it with Set({}) in its cleanup (the fixtures that
// set one, such as the message-box recorder, clear it when they go).
//
// Windows add no other kind of test hook: no static setters or mutable
// statics that replace behaviour, no members made public only for tests (a
// window's public members are its described state and controls, which tests
// read like any caller). Time comes from the settable Clock (core) and
// statements are seen through the connection's statement hook (core); both
// belong to those services, not to a window.

#include "BsDlg.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QDialog;

namespace TestHooks {

template <typename Signature> class THook
{
public:
    void Set(std::function<Signature> function) { m_function = std::move(function); }
    explicit operator bool() const { return bool(m_function); }
    template <typename... Args> decltype(auto) operator()(Args&&... args) const
    {
        return m_function(std::forward<Args>(args)...);
    }

private:
    std::function<Signature> m_function;
};

// The message box of every window: gets the box and returns the button the
// person would press (true: "确定" or "是", false: "否").
inline THook<bool(const QString& title, const QString& text, TBsDlg::Icon icon)> MessageBox;
// A box with named buttons: gets its title, text and buttons and returns the
// index of the button the person would press.
inline THook<int(const QString& title, const QString& text, const QStringList& buttons)> Choice;
// A modal child window: gets the window and returns its result instead of
// running its event loop.
inline THook<int(QDialog* dialog)> ModalWindow;

} // namespace TestHooks
