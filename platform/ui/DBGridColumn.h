#pragma once
#include <QColor>
#include <QString>

// Kind of a footer cell.
enum TFooterValueType : int { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };

// Sort marker of a column title.
enum TSortMarker { smNoneEh, smDownEh, smUpEh };

// One grid column: the dataset field it shows, its title and its layout. The view's header
// holds the live layout; the grid copies it here before the rows are replaced and back after.
struct DBGridColumn {
    QString FieldName;
    QString Title;
    int Width = 100;
    bool Visible = true;
    int Position = -1;              // visual position; -1: in column order
    QString DisplayFormat;          // "0.00" style mask for numbers; empty: as stored
    Qt::Alignment Alignment = {};   // empty: numbers right, the rest left
    TFooterValueType FooterValueType = fvtNon;
    QString FooterValue;            // text of a fvtStaticText footer
    TSortMarker SortMarker = smNoneEh;
    // A tick box over a Boolean field, changed by a click or Space.
    bool Checkboxes = false;
    // A number the user types into the cell (kept to four places); the title is red.
    bool Editable = false;
    // Colour of the column's text and title; invalid: the grid's own.
    QColor Color;
    // Colour of the title alone, before Color; invalid: none of its own.
    QColor TitleColor;
};

// A column of the field under its title, of that width and number mask ("" shows as stored).
inline DBGridColumn gridColumn(const QString &field, const QString &title, int width = 100, const QString &mask = {})
{
    DBGridColumn c;
    c.FieldName = field;
    c.Title = title;
    c.Width = width;
    c.DisplayFormat = mask;
    return c;
}
