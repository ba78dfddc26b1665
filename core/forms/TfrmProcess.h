#pragma once
#include "core/forms/TfrmBase.h"

class QLabel;
class QWidget;

// The please-wait window shown around long database work; the caller sets Label1's text.
class TfrmProcess : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmProcess(QWidget *parent = nullptr);

    void centreOnDesktop();

    QWidget *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
};
