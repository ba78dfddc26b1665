#pragma once
#include "core/forms/TfrmBase.h"
#include "core/forms/TfrmLayer.h"

#include <QPoint>
#include <QPointer>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

// The program's own modal message box: title bar, message, "是" and "否". Enter answers "是",
// Esc and "X" answer "否"; any other way of closing leaves "否".
class TfrmMsgDialog : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmMsgDialog(QWidget *parent = nullptr);
    ~TfrmMsgDialog() override;

    // Shows the box modally; true when "是" was chosen. Hide btnCancel first for a one-button box.
    bool ShowMessage(const QString &sTitle, const QString &sMsg);

    TfrmLayer *frmLayer() const { return m_frmLayer; }

    QWidget *Panel1 = nullptr;
    QLabel *lbTitle = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *lbMsg = nullptr;
    QScrollArea *sbMsg = nullptr;   // holds lbMsg; scrolls a message taller than the screen
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    bool bFlag = false;

protected:
    bool FormKeyPress(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void answer(bool yes);

    QPointer<TfrmLayer> m_frmLayer;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
