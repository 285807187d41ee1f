#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

namespace qv::bench {

// In a started program: ends the process the moment `window` is first exposed, after
// telling the parent "shown" on standard output. Install it on the application.
class ShownReporter final : public QObject
{
public:
    QPointer<QWidget> window;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && window && watched->isWindowType()
            && watched == window->windowHandle() && static_cast<QWindow *>(watched)->isExposed()) {
            const char line[] = "shown\n";
            [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line, sizeof line - 1);
            ::_exit(0);
        }
        return false;
    }
};

} // namespace qv::bench
