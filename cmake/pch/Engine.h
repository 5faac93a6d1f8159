// Precompiled for every engine library: the Qt Core and Gui headers they
// all use, and the standard library.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
