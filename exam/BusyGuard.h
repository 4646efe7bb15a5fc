#pragma once
// The one re-entrancy guard of the exam window, taken at every handler's
// entry: while one handler runs (and waits on the bank, a transfer or a
// message box), another that fires meanwhile, such as a held button's repeat,
// a selection notice, the clock's hand-in or a refusal of the server, finds
// the window busy and does nothing.

#include <QScopeGuard>

class TBusyGuard
{
public:
    bool Busy() const { return m_busy; }
    // Runs body unless another body is under way; false when it did not run.
    template <typename Body> bool Run(Body&& body)
    {
        if (m_busy)
            return false;
        m_busy = true;
        const auto release = qScopeGuard([this] { m_busy = false; });
        body();
        return true;
    }

private:
    bool m_busy = false;
};
