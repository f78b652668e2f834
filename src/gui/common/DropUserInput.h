#pragma once

#include <QObject>

namespace telvari::gui {

// While the configurator waits for something (a program it started, an answer of the
// version server) its windows repaint, but the user's input to every window is dropped
// rather than queued, so that nothing the user did meanwhile runs afterwards. Lives as long
// as the wait.
class DropUserInput final : public QObject {
public:
    DropUserInput();
    ~DropUserInput() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace telvari::gui
