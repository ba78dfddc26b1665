#pragma once
#include <QByteArray>

// The CJK fonts draw a Kangxi radical or a radical supplement (⾦, ⻚) and the unified
// ideograph it looks like (金, 页) with one glyph, and the PDF writer names such a glyph in
// its text map by the radical. So the text a reader copies, searches or extracts differs
// from what the page shows. This maps every such glyph to the ideograph instead.
namespace report {

// The PDF with its text maps mended (a file of the PDF writer's own making); the bytes as
// they are when there is nothing to mend or they cannot be read as such a file.
QByteArray ideographTextMaps(const QByteArray &pdf);

} // namespace report
