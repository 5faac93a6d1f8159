#pragma once
// Escaping text for XML files.
#include <QByteArray>
#include <QString>

// "&", "<", ">", "'" and '"' as XML entities; every other character unchanged.
QString XmlEscape(const QString& text);

// The first line of every KML file the program writes: the UTF-8 byte-order
// mark and the XML declaration, without a line end.
QByteArray KmlHeader();
