#pragma once
#include "core/forms/TfrmBase.h"

// The translucent black window laid over the main window while a dialog is open. At most one
// exists; it is found by its object name and title "frmLayer".
class TfrmLayer : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLayer(QWidget *parent = nullptr);

    // The layer now shown, if any.
    static TfrmLayer *find();
    // A new layer over the main window, sized to its client area; null when a layer already
    // exists, when there is no main window, or when it could not be shown.
    static TfrmLayer *showOverHost();
};
