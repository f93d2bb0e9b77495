#pragma once
// A long loop on the GUI thread reports its steps here; the progress window stands behind it.
#include <QString>
#include <functional>
#include <memory>

class TProgressSteps {
public:
    // Hides the window.
    virtual ~TProgressSteps() = default;
    // One step done; lets the window messages run.
    virtual void step() = 0;
    // One step more than counted when the window was shown.
    virtual void raiseMaximum() = 0;
};

// Shows a progress window with a caption and a number of steps; an empty function or a null answer means that
// the loop runs without a window.
using TProgressFactory = std::function<std::unique_ptr<TProgressSteps>(const QString &caption, int maximum)>;
