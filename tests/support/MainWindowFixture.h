#pragma once
// The main window as window tests start it: over a session, with the numbered texts, the administrator (uid 0)
// logged in on the tasks module, as the window's own defaults have it. A test sets what differs afterwards.
#include "DbSession.h"
#include "Mainunit.h"
#include "TestEnv.h"

#include <memory>

namespace MainWindowFixture {

inline std::unique_ptr<TFormMain> make(std::unique_ptr<DbSession> session)
{
    auto w = std::make_unique<TFormMain>();
    w->Session = std::move(session);
    w->LangStrings = TestEnv::numberedTexts();
    return w;
}

} // namespace MainWindowFixture
