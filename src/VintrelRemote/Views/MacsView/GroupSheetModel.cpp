/*
 * Presents the console's group editor and its pending group deletion as two small dialogs. The
 * console decides which one is open; this model holds only the typed name, the last refusal and
 * the id of the editor they belong to. A change of that id starts a fresh sheet, and saving or
 * cancelling clears the editor in the console rather than closing anything here.
 */
#include "GroupSheetModel.h"

#include "MacsRules.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Null in three cases: no console, no open editor, or an editor that is creating a group. The
// pointer leads into the console's own editor, so it must not be kept beyond a change of that
// editor.
const GroupEditor::Rename* renaming(const ConsoleModel* console) {
    if (!console || !console->groupEditor()) return nullptr;
    return std::get_if<GroupEditor::Rename>(&console->groupEditor()->mode);
}

}  // namespace

GroupSheetModel::GroupSheetModel(QObject* parent) : QObject(parent) {}

void GroupSheetModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    if (console_) disconnect(console_, nullptr, this, nullptr);
    console_ = console;
    if (console_) {
        connect(console_, &ConsoleModel::groupEditorChanged, this, &GroupSheetModel::editorMayHaveChanged);
        connect(console_, &ConsoleModel::groupToDeleteChanged, this, &GroupSheetModel::deletingChanged);
        // The confirmation tells how many Macs the group holds, so a change in the paired Macs has
        // to refresh it too.
        connect(console_, &ConsoleModel::pairedChanged, this, &GroupSheetModel::deletingChanged);
    }
    // Called for a null console as well: the id then becomes empty, which clears the name and
    // refusal left from the previous console.
    editorMayHaveChanged();
    emit consoleChanged();
    emit deletingChanged();
}

void GroupSheetModel::editorMayHaveChanged() {
    // A closed editor counts as the empty id, so closing resets the sheet too. While the id stays
    // the same, the typed name survives repeated signals.
    const QString id = console_ && console_->groupEditor() ? qs(console_->groupEditor()->id.text()) : QString();
    if (id != editorID_) {
        // A new sheet starts from the group's name, or empty, and no refusal.
        editorID_ = id;
        const auto* rename = renaming(console_);
        name_ = rename ? qs(rename->group.name) : QString();
        emit nameChanged();
        setProblem({});
    }
    // Sent even when the id is unchanged, because the title and explanation are read from the
    // console and may differ.
    emit editorChanged();
}

bool GroupSheetModel::editing() const { return console_ && console_->groupEditor(); }

QString GroupSheetModel::title() const {
    if (const auto* rename = renaming(console_)) return qs(GroupTexts::renameTitle(rename->group.name));
    return qs(GroupTexts::createTitle());
}

QString GroupSheetModel::icon() const {
    return renaming(console_) ? QStringLiteral("pencil") : QStringLiteral("folder.badge.plus");
}

QString GroupSheetModel::explanation() const {
    if (!editing()) return {};
    if (renaming(console_)) return qs(GroupTexts::explanation(std::nullopt));
    // The checks above leave an open editor that isn't renaming, so Create is expected here;
    // std::get throws if the mode holds anything else. The count is of the Macs to be moved into
    // the new group.
    return qs(GroupTexts::explanation(std::get<GroupEditor::Create>(console_->groupEditor()->mode).moving.size()));
}

QString GroupSheetModel::saveTitle() const {
    return renaming(console_) ? QStringLiteral("Rename") : QStringLiteral("Create Group");
}

void GroupSheetModel::setName(const QString& name) {
    // Stops a two-way binding from echoing the same text back, which would also wipe a refusal
    // that still applies.
    if (name == name_) return;
    name_ = name;
    emit nameChanged();
    setProblem({});
}

// Trimming serves this test only: "  " can't be saved, while " Lab " can, and save() hands it on
// with its spaces.
bool GroupSheetModel::canSave() const { return !text::trimmed(name_.toStdString()).empty(); }

void GroupSheetModel::setProblem(const QString& problem) {
    if (problem == problem_) return;
    problem_ = problem;
    emit problemChanged();
}

bool GroupSheetModel::save() {
    if (!editing()) return false;
    std::optional<std::string> refusal;
    if (const auto* rename = renaming(console_)) {
        refusal = console_->renameGroup(rename->group.id, name_.toStdString());
    } else {
        refusal = console_->createGroup(name_.toStdString(),
                                        std::get<GroupEditor::Create>(console_->groupEditor()->mode).moving);
    }
    // Set on success too, which removes the refusal of an earlier try. On a refusal the editor
    // stays open with the typed name intact.
    setProblem(refusal ? qs(*refusal) : QString());
    if (refusal) return false;
    console_->setGroupEditor(std::nullopt);
    return true;
}

void GroupSheetModel::cancel() {
    if (console_) console_->setGroupEditor(std::nullopt);
}

bool GroupSheetModel::deleting() const { return console_ && console_->groupToDelete(); }

QString GroupSheetModel::deleteTitle() const {
    if (!deleting()) return qs(GroupTexts::deleteTitle(std::nullopt));
    return qs(GroupTexts::deleteTitle(console_->groupToDelete()->name));
}

QString GroupSheetModel::deleteMessage() const {
    if (!deleting()) return {};
    // The size of the group's session list goes into the text, so the count is taken anew at each
    // read.
    return qs(GroupTexts::deleteMessage(console_->macSessions(console_->groupToDelete()).size()));
}

void GroupSheetModel::confirmDelete() {
    if (!deleting()) return;
    // A copy, so that the id stays valid if deleteGroup() changes or clears the group it was read
    // from.
    const std::string id = console_->groupToDelete()->id;
    console_->deleteGroup(id);
    console_->setGroupToDelete(std::nullopt);
}

void GroupSheetModel::closeDelete() {
    if (console_) console_->setGroupToDelete(std::nullopt);
}

ConsoleModel* GroupSheetModel::console() const { return console_; }

}  // namespace vintrel
