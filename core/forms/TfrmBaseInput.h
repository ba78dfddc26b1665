#pragma once
#include "core/forms/TfrmBase.h"
#include "core/forms/TfrmLayer.h"

#include <QPointer>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Modal entry dialog: code edit, add/save/close buttons at the bottom right, and the dimming
// layer over the main window while it exists (one layer however deep dialogs nest).
class TfrmBaseInput : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseInput(QWidget *parent = nullptr);
    ~TfrmBaseInput() override;

    // The layer this dialog made; null when another dialog's layer was already shown.
    TfrmLayer *frmLayer() const { return m_frmLayer; }

    QPushButton *btnAdd = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;
    QLineEdit *edtCode = nullptr;
    QLabel *lbCode = nullptr;

protected:
    virtual void btnCloseClick();
    void resizeEvent(QResizeEvent *event) override;
    // An edit box of the dialog taking the focus switches to the input method of the setting.
    bool eventFilter(QObject *watched, QEvent *event) override;

    QFrame *bvlBottom = nullptr;

private:
    QPointer<TfrmLayer> m_frmLayer;
};
