#pragma once
#include "core/forms/TfrmBase.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The tip shown on the first start, pointing new users to the manual.
class TfrmStartTip : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmStartTip(QWidget *parent = nullptr);

    // Whether the manual was asked for ("使用说明书").
    bool manualWanted() const { return m_manual; }

    QPlainTextEdit *memo = nullptr;
    QCheckBox *chkNoMore = nullptr;
    QPushButton *btnHelp = nullptr;

protected:
    void done(int r) override;
    void showEvent(QShowEvent *event) override;

private:
    // Sizes the text box to its lines in the font it shows them in, and the dialog around it.
    void fitToText();
    bool m_manual = false;
    bool m_written = false;
};
