#include "document/UnitRegistry.h"

#include <algorithm>
#include <vector>

#include "document/UnitTranslate.h"

namespace korvane {

namespace {

constexpr int kRowSettingsNotSaved = 394;

// Blanks and control characters, the characters a name may not consist of alone.
bool IsBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

bool IsBlankName(const QString& name) {
    return std::all_of(name.begin(), name.end(), IsBlankOrControl);
}

// The list as the store or one locked update reads it.
template <typename TReader>
QStringList ReadReopenList(const TReader& reader) {
    // A hand-edited or damaged count must not make the menu read without bound.
    const int count =
        std::clamp(reader.ReadInt(kSectionReopenList, kValueCount).value_or(0), 0, kMaxRecentFiles);
    QStringList files;
    for (int i = 0; i < count; ++i)
        files.append(reader.ReadString(kSectionReopenList, QString::number(i)).value_or(QString()));
    return files;
}

// The section's values; none for an empty list, which leaves no section.
std::vector<TSettingsValue> ReopenListValues(const QStringList& files) {
    std::vector<TSettingsValue> values;
    if (files.isEmpty()) return values;
    values.push_back({kValueCount, static_cast<int>(files.size())});
    for (int i = 0; i < files.size(); ++i) values.push_back({QString::number(i), files[i]});
    return values;
}

}  // namespace

TKorvaneRegistry::TKorvaneRegistry(const QString& fileName) : Reg(fileName) {}

int TKorvaneRegistry::LanguageIndex() const {
    return ReadIntValue(kSectionInterface, kValueLanguageIndex);
}

void TKorvaneRegistry::SetLanguageIndex(int value) {
    WriteIntValue(kSectionInterface, kValueLanguageIndex, value);
}

int TKorvaneRegistry::DesignerGridStepMm() const {
    const int value = ReadIntValue(kSectionInterface, kValueDesignerGridStepMm);
    return value > 0 ? value : kDefaultDesignerGridStepMm;
}

void TKorvaneRegistry::SetDesignerGridStepMm(int value) {
    WriteIntValue(kSectionInterface, kValueDesignerGridStepMm, value);
}

QString TKorvaneRegistry::SkinName() const {
    const QString value = ReadStrValue(kSectionInterface, kValueSkinName);
    return value.isEmpty() ? kDefaultSkinName : value;
}

void TKorvaneRegistry::SetSkinName(const QString& value) {
    WriteStrValue(kSectionInterface, kValueSkinName, value);
}

QStringList TKorvaneRegistry::ReopenList() const { return ReadReopenList(Reg); }

void TKorvaneRegistry::SetReopenList(const QStringList& files) {
    Reg.ReplaceSection(kSectionReopenList, ReopenListValues(files));
}

// The list is read within the update that writes it, from the file as it is then:
// two running copies, or an addition kept back for the lock, never drop an entry.
void TKorvaneRegistry::AddRecentFile(const QString& fileName) {
    if (IsBlankName(fileName)) return;
    Reg.Apply([fileName](TSettingsEdit& edit) {
        QStringList files = ReadReopenList(edit);
        // File names on this platform are case-sensitive: only the very same
        // name is a duplicate.
        files.removeAll(fileName);
        files.prepend(fileName);
        while (files.size() > kMaxRecentFiles) files.removeLast();
        edit.ReplaceSection(kSectionReopenList, ReopenListValues(files));
    });
}

void TKorvaneRegistry::DeleteKey(const QString& key) { Reg.RemoveSection(key); }

int TKorvaneRegistry::ReadIntValue(const QString& section, const QString& name) const {
    return Reg.ReadInt(section, name).value_or(0);
}

QString TKorvaneRegistry::ReadStrValue(const QString& section, const QString& name) const {
    return Reg.ReadString(section, name).value_or(QString());
}

void TKorvaneRegistry::WriteIntValue(const QString& section, const QString& name, int value) {
    Reg.WriteInt(section, name, value);
}

void TKorvaneRegistry::WriteStrValue(const QString& section, const QString& name,
                                     const QString& value) {
    Reg.WriteString(section, name, value);
}

void TKorvaneRegistry::SetOnWriteDeferred(std::function<void(const QString&)> handler) {
    if (!handler) {
        Reg.SetOnWriteDeferred({});
        return;
    }
    Reg.SetOnWriteDeferred([handler = std::move(handler)] { handler(TextOf(kRowSettingsNotSaved)); });
}

TKorvaneRegistry& AppRegistry() {
    static TKorvaneRegistry registry;
    return registry;
}

}  // namespace korvane
