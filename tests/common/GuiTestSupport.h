#pragma once
// Helpers for the tests of the forms: one QApplication for the test program, and a driver
// that acts on modal dialogs so that no test ever waits for a user.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// Creates the QApplication on first use (offscreen unless a platform is set).
void EnsureApplication();

// Acts on the modal dialogs that open while it lives: the first action on the first modal
// widget, the second on the next one, and so on. A modal widget that is still open when the
// actions have run out, or that no action closed, is rejected after a few seconds and counted
// as a failure, so a broken flow cannot hang the test.
class ModalDriver {
public:
    using Action = std::function<void(QWidget* modal)>;
    explicit ModalDriver(std::vector<Action> actions);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    size_t actionsRun() const { return next_; }
    int strayModals() const { return stray_; }

private:
    void Poll();

    std::vector<Action> actions_;
    size_t next_ = 0;
    int stray_ = 0;
    QPointer<QWidget> current_;
    int ticksOnCurrent_ = 0;
    QTimer timer_;
};
