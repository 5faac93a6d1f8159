#pragma once
// The settings store: every setting of the program is read and written through
// ReadSetting and WriteSetting. The settings live either in the settings file
// vlt.ini of the program folder (when it exists at start-up) or in the
// per-user store (platform/RegistryStore.h) under the application name
// ProductTitle and the section "Settings". Callers supply every default; keys
// match in any letter case. Either store is read from disk once and kept in
// memory until the file changes (platform/KeptFile.h).
// Either file may be UTF-8 (with or without a byte-order mark), UTF-16 with
// its mark, or lines in the system's code page; a write keeps its form
// (platform/SettingsText.h). In vlt.ini a value the code page cannot hold is
// written as a UTF-8 line, never as "?". The file names its code page
// (";CodePage=") only when this run knows the page of every 8-bit line in
// it; into a file without the mark holding 8-bit lines of an earlier run,
// new lines go as UTF-8 and unchanged values keep their bytes.
// Both stores are readable and writable by their owner only: every write
// makes its file so from the first byte on, and the start-up narrows an
// existing one that an editor or an earlier version left open to others.
#include "core/NumberText.h"

#include <QString>
#include <functional>

// "Settings": the section of the per-user store that holds every setting.
inline constexpr char kSettingsSection[] = "Settings";
// The settings file's name in the program folder.
inline constexpr char kSettingsFileName[] = "vlt.ini";

// Full path of vlt.ini when the file store is in use, else "" (per-user store).
QString SettingsFilePath();

// Chosen once at start-up: file mode when vlt.ini exists in the folder.
// Returns the chosen path ("" for the per-user store).
QString ChooseSettingsStore(const QString& programFolder);

// Sets the mode directly (tests, and the start-up's choice above).
void SetSettingsFilePath(const QString& path);

// The value of the key, or the default when the key has no value.
QString ReadSetting(const QString& key, const QString& defaultValue);

// Stores the value. In the settings file an empty value removes the key and
// "True"/"False" are stored as "1"/"0". A path into this run's alias folder
// (platform/NativeNames.h) is stored as the real path, in its own bytes when
// they are not UTF-8; ReadSetting gives back a path that opens what those
// bytes name, whatever the regional settings. A write never loses other settings:
// the file is rewritten beside itself and renamed over the old one, and an
// unreadable settings file is left untouched (and reported, see below).
void WriteSetting(const QString& key, const QString& value);

// WriteSetting of a value this run read under the key `readUnder` (a recent
// network moving one place down): a value read there by a guess goes back
// in that line's own bytes, even when another line reads the same here.
void WriteSettingReadUnder(const QString& key, const QString& value, const QString& readUnder);

// True when the key's value was read from an 8-bit line of a settings file
// that does not name its code page: this run read it by its own regional
// code page, a guess; under other regional settings it may read otherwise
// (a path that "does not exist" here may exist for the run that wrote it).
// Written back unchanged, such a value keeps its bytes.
bool SettingReadByGuess(const QString& key);

// Typed reads. Settings hold only numbers the program wrote: a number is the
// whole text (ParseFileNumber: "." as the decimal separator, or a single ","
// as earlier versions wrote under a decimal-comma locale; never a thousands
// mark); a text that is not wholly one number gives the default, and so does
// a number outside [min, max] where the caller gives a range (a setting
// edited by hand).
// Booleans accept "True"/"False" in any letter case and numbers (non-zero
// meaning True).
bool ReadSettingBool(const QString& key, bool defaultValue);
int ReadSettingInt(const QString& key, int defaultValue);
double ReadSettingDouble(const QString& key, double defaultValue);
int ReadSettingInt(const QString& key, int defaultValue, int min, int max);
double ReadSettingDouble(const QString& key, double defaultValue, double min, double max);

// Typed writes: booleans as "True"/"False", numbers with "." and without
// group separators whatever the locale, so that they read back under any.
void WriteSettingBool(const QString& key, bool value);
void WriteSettingInt(const QString& key, int value);
void WriteSettingDouble(const QString& key, double value);

// Conversions of setting texts, for callers that convert themselves (numbers
// as the typed reads above take them).
bool ConvertSettingBool(const QString& text, bool& target);
bool ConvertSettingNumber(const QString& text, double& target);
// LeadingNumber ("num") is in core/NumberText.h.

// Takes every right of group and others from the store in use; its owner
// keeps his. Later writes keep that.
void KeepSettingsPrivate();

// The same for both stores (vlt.ini when it is in use, and the per-user
// store, which holds the language index in either mode): the start-up's
// first step after choosing the store.
void KeepSettingsStoresPrivate();

// The store reports failures that would otherwise lose settings silently
// (an unreadable or read-only vlt.ini, a per-user store that cannot be
// written). The start-up connects this to the message box; by default it
// logs a warning. Only the first failure after the store or the handler was
// set reaches the handler (once per run); later ones are logged.
void SetSettingsErrorHandler(std::function<void(const QString& message)> handler);
// A store whose owner made it read-only (no write right for him) is left
// as it is: no write of this run changes it. TellSettingsNotKept, at the
// end of the program, names it once when a write was left out so; nothing
// otherwise.
void TellSettingsNotKept();
// A settings file that cannot be read (a FIFO, a device, no permission) is
// told the same way, once, and its defaults are used. `error` is "<path>:
// <reason>". The store itself reports its own; this is for the start-up's
// direct read of the per-user store.
void ReportSettingsReadError(const QString& error);
