#pragma once
#include <QRectF>
#include <QString>
#include <vector>

namespace report {

// The bars of a barcode from zint's vector output, scaled into the box (mm). False with
// the reason when the symbology cannot encode the data.
bool barcodeBars(const QString &symbology, const QString &data, const QRectF &box,
                 std::vector<QRectF> *bars, QString *error);

} // namespace report
