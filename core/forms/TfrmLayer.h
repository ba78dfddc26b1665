#pragma once
#include "core/forms/TfrmBase.h"

// The translucent black layer laid over the main window's client area while a dialog is open:
// a child of the main window that dims what lies under it. At most one exists; it is found by
// its object name and title "frmLayer".
class TfrmLayer : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLayer(QWidget *parent = nullptr);

    // The layer now shown, if any.
    static TfrmLayer *find();
    // A new layer over the main window, sized to its client area; null when a layer already
    // exists, when there is no main window, or when it could not be shown.
    static TfrmLayer *showOverHost();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cover();
};
