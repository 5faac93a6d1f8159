// The settings stores on any file: the per-user store (platform/RegistryStore)
// and the settings file vlt.ini (core/Settings). Writing one key reads back
// the value written and leaves every other key as it read before.
#include "core/Settings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Cp1252.h"
#include "platform/OutsideText.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <utility>
#include <vector>

namespace {

const QString kApplication = QStringLiteral("FuzzStore");

using Place = std::pair<QString, QString>;   // section, key

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A key as the program names them: one line, no TAB, not opening with "[".
bool usableKey(const QString& key) {
    return !key.startsWith(QLatin1Char('[')) && !key.contains(QLatin1Char('\n')) && !key.contains(QLatin1Char('\r'));
}

// Up to a few section and key names found in the text, and one of our own.
std::vector<Place> placesIn(const QStringList& lines) {
    std::vector<Place> places;
    QString section = QStringLiteral("Settings");
    for (const QString& line : lines) {
        if (places.size() >= 6) break;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab >= 0 && usableKey(line.left(tab))) places.emplace_back(section, line.left(tab));
    }
    places.emplace_back(QStringLiteral("Settings"), QStringLiteral("FuzzKey"));
    return places;
}

// The value to write: the text after the input's last TAB.
QString valueFrom(const QString& text) { return text.mid(text.lastIndexOf(QLatin1Char('\t')) + 1); }

void perUserStore(const QByteArray& bytes, std::uint8_t choice) {
    const QString path = platform::RegistryFilePath(kApplication);
    QDir().mkpath(QFileInfo(path).path());
    {
        QFile file(path);
        fuzz::Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                    "cannot write the store", path);
    }
    const QString text = QString::fromUtf8(bytes);
    const std::vector<Place> places = placesIn(text.split(QLatin1Char('\n')));
    std::vector<std::optional<QString>> before;
    for (const Place& p : places) before.push_back(platform::RegistryRead(kApplication, p.first, p.second));

    const Place& target = places[choice % places.size()];
    const QString value = valueFrom(text);
    QString error;
    fuzz::Check(platform::RegistryWrite(kApplication, target.first, target.second, value, &error),
                "a readable store cannot be written", error);
    fuzz::Check(platform::RegistryRead(kApplication, target.first, target.second) == value,
                "a value written to the store reads back differently", target.second + QLatin1Char('=') + value);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        if (sameName(p.first, target.first) && sameName(p.second, target.second)) continue;
        fuzz::Check(platform::RegistryRead(kApplication, p.first, p.second) == before[i],
                    "writing one key of the store changed another", p.first + QLatin1Char('/') + p.second);
    }
    // A value read (by a guessed code page, when its line is no UTF-8) and
    // written back under another key, as the exit moves the recent list
    // down: it reads back as it was read, and how this run's own code page
    // reads a key is how the store reads it.
    const std::size_t from = (choice / 7) % places.size();
    if (!before[from]) return;
    const std::optional<QString> moved = platform::RegistryRead(kApplication, places[from].first, places[from].second);
    if (!moved) return;
    fuzz::Check(platform::RegistryReadAs(kApplication, places[from].first, places[from].second,
                                         platform::RegionalAnsiCodePage()) == moved,
                "the store reads a key otherwise in its own code page", places[from].second);
    fuzz::Check(platform::RegistryWrite(kApplication, target.first, target.second, *moved, &error),
                "a readable store cannot be written", error);
    fuzz::Check(platform::RegistryRead(kApplication, target.first, target.second) == moved,
                "a value read and written back under another key reads differently",
                target.second + QLatin1Char('=') + *moved);
}

void settingsFile(const QByteArray& bytes, std::uint8_t choice) {
    const QString path = fuzz::WriteScratchFile(QStringLiteral("vlt.ini"), bytes);
    SetSettingsFilePath(path);
    QStringList lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        lines.append(platform::fromCp1252(line));
    }
    std::vector<Place> places = placesIn(lines);
    std::vector<QString> before;
    const QString missing = QStringLiteral("(missing)");
    for (const Place& p : places) before.push_back(ReadSetting(p.second, missing));

    const QString key = places[choice % places.size()].second;
    // Code page 1252 text; line breaks and other control characters in it
    // come back as they went in.
    const QString value = platform::fromCp1252(bytes.mid(bytes.lastIndexOf('\t') + 1));
    WriteSetting(key, value);
    const QString expected = value.isEmpty()                    ? missing
                             : value == QLatin1String("True")  ? QStringLiteral("1")
                             : value == QLatin1String("False") ? QStringLiteral("0")
                                                               : value;
    fuzz::Check(ReadSetting(key, missing) == expected, "a setting written to vlt.ini reads back differently",
                key + QLatin1Char('=') + value);
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (sameName(places[i].second, key)) continue;
        fuzz::Check(ReadSetting(places[i].second, missing) == before[i],
                    "writing one setting of vlt.ini changed another", places[i].second);
    }
    SetSettingsFilePath(QString());
}

void writeSeeds(const QString& folder) {
    // The per-user store as the program writes it.
    const QString store = platform::RegistryFilePath(kApplication);
    QFile::remove(store);
    platform::RegistryWrite(kApplication, QStringLiteral("Settings"), QStringLiteral("MapFile"), QStringLiteral("/maps/a.map"));
    platform::RegistryWrite(kApplication, QStringLiteral("Settings"), QStringLiteral("Note"), QStringLiteral("two\nlines \\ here"));
    platform::RegistryWrite(kApplication, QStringLiteral("Other"), QStringLiteral("Mode"), QStringLiteral("3"));
    fuzz::WriteSeed(folder, QStringLiteral("store.ini"), fuzz::ReadWholeFile(store));
    // The settings file as the program writes it.
    const QString file = fuzz::WriteScratchFile(QStringLiteral("seed-vlt.ini"), QByteArray());
    SetSettingsFilePath(file);
    WriteSetting(QStringLiteral("ColorFile"), QStringLiteral("default.col"));
    WriteSetting(QStringLiteral("UseLandCover"), QStringLiteral("True"));
    WriteSettingDouble(QStringLiteral("Frequency"), 446.5);
    WriteSetting(QStringLiteral("DataFolder"), QStringLiteral("/maps/two\nlines \x1b[ and C:\\Maps\\"));
    SetSettingsFilePath(QString());
    fuzz::WriteSeed(folder, QStringLiteral("vlt.ini"), fuzz::ReadWholeFile(file));
    // Addresses whose every reading the store weighs for a password: dotted
    // and mail-address user names, sign-led passwords, a host and port with
    // "@" in its path, a proxy whose password begins with "//".
    const QString logins = fuzz::WriteScratchFile(QStringLiteral("seed-logins.ini"), QByteArray());
    SetSettingsFilePath(logins);
    WriteSetting(QStringLiteral("SRTMinternetPath"), QStringLiteral("http://anna.kowalska:#Summer7@127.0.0.1:18970/dslow/"));
    WriteSetting(QStringLiteral("LCVinternetPath"), QStringLiteral("http://ana%40example.com:#Summer2024@tiles.example.org/srtm/"));
    WriteSetting(QStringLiteral("Proxyname"), QStringLiteral("bob://secret@proxy.lan:3128"));
    WriteSetting(QStringLiteral("MapServer"), QStringLiteral("http://nas:8080/@scope/srtm/N45W074.hgt.zip"));
    WriteSetting(QStringLiteral("BirthdaySite"), QStringLiteral("http://bob:12/05/1990@maps.example.org"));
    SetSettingsFilePath(QString());
    fuzz::WriteSeed(folder, QStringLiteral("logins.ini"), fuzz::ReadWholeFile(logins));
    // An earlier version's file without a code-page mark, its one 8-bit
    // line under a key of other characters than ASCII, written back with
    // the value read from it (the last byte picks that key).
    fuzz::WriteSeed(folder, QStringLiteral("guessed-key.ini"), QByteArray("\xFF%Key\t\xE9t\xE9\xE8"));
    // The same line, its value's bytes UTF-8 (U+FEFF) once the key is
    // another (the last byte picks FuzzKey).
    fuzz::WriteSeed(folder, QStringLiteral("guessed-key-utf8-value.ini"), QByteArray("\xFF%Key\t[Se\xEF\xBB\xBFtC"));
    // The per-user store an editor saved in code page 1250: values read by a
    // guess, one moved under another key (the last byte picks both).
    fuzz::WriteSeed(folder, QStringLiteral("store-guessed-1250.ini"),
                    QByteArray("[Settings]\r\nGPSlog\t/home/u\xBFytkownik/GPS.TXT\r\nPrevious0\t/x/\xB3\xF3"
                               "d\x9F.net\r\nPrevious1\t\r\n\x08"));
    // Files an editor saved as UTF-16 with its mark (both byte orders) and
    // as UTF-8 with its mark, each after a write of the program.
    const QString text = QStringLiteral("ColorFile\tdefault.col\r\nJournal\t\u0416\u0443\u0440\u043D\u0430\u043B\r\n");
    const std::pair<const char*, QByteArray> forms[] = {
        {"utf16le.ini", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
        {"utf8mark.ini", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
    };
    for (const auto& [name, bytes] : forms) {
        const QString marked = fuzz::WriteScratchFile(QStringLiteral("seed-") + QLatin1String(name), bytes);
        SetSettingsFilePath(marked);
        WriteSetting(QStringLiteral("UseLandCover"), QStringLiteral("True"));
        SetSettingsFilePath(QString());
        fuzz::WriteSeed(folder, QLatin1String(name), fuzz::ReadWholeFile(marked));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"settings_store", writeSeeds});
    SetSettingsErrorHandler([](const QString& message) { fuzz::Check(false, "the settings store reported", message); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::uint8_t choice = size ? data[size - 1] : 0;
    perUserStore(bytes, choice);
    settingsFile(bytes, choice);
    return 0;
}
