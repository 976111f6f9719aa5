#pragma once

#include "ui/Screen.h"
#include "writing/JournalStore.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <string>

class ListScreen;
class ReadOnlyTextView;

// One journal entry to read, line by line, with Edit Entry, Delete Entry and
// Back. The entry is looked up in the store at every use, so the viewer shows
// an edit made in the editor it opened.
class EntryViewerScreen : public Screen {
public:
    EntryViewerScreen(std::int64_t entryID, const std::shared_ptr<ListScreen>& list);

    const std::int64_t entryID;
    std::weak_ptr<ListScreen> list;
    QPointer<ReadOnlyTextView> text;

    std::optional<JournalStore::Entry> entry() const;
    static std::string body(const JournalStore::Entry& entry);

    void edit();
    void remove();

    std::vector<Button> buttons() override;
    QWidget* firstResponder() override;
    void cancel() override;
    bool handle(Command command) override;
    bool canHandle(Command command) override;
    void didAppear() override;
    void announceArrival(bool first) override;
    void applyTheme() override;

protected:
    QWidget* makeView() override;

private:
    void restyle();
    // Back to the list the entry was opened from.
    void leave();
};
