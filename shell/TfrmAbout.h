#pragma once
#include "core/forms/TfrmBase.h"

class QLabel;
class QPushButton;

// The about box: product name and the version of the running executable.
class TfrmAbout : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *Panel2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHover(bool on);
};
