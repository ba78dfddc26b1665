#pragma once
#include <QDialog>
#include <QPointer>

class QKeyEvent;

// Root of the program's own forms. A dialog runs modally with exec(); a page is a plain child
// widget once the main window hosts it. Enter moves to the next control until a descendant
// switches that off (the bill entry forms route Enter themselves).
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget *parent = nullptr);
    ~TfrmBase() override;

    bool enterAsTab() const { return m_enterAsTab; }
    void setEnterAsTab(bool on) { m_enterAsTab = on; }

protected:
    // Sees every key pressed anywhere in the form before its control does, once per key; true
    // consumes it. The control the key is for is QApplication::focusWidget().
    virtual bool FormKeyPress(QKeyEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_enterAsTab = true;
    bool m_placed = false;
    const QEvent *m_keyEvent = nullptr;   // the key press last offered to FormKeyPress
    QPointer<QWidget> m_keyTarget;
};
