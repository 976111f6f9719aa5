#pragma once

#include "lookup/LookupResult.h"
#include "ui/Screen.h"
#include "writing/DictionaryResultRows.h"

#include <QPointer>
#include <optional>
#include <string>
#include <vector>

class DictionarySearchField;
class DictionaryTable;
class ThemedLabel;
class QPushButton;

// The talking dictionary and thesaurus: a word typed into the field and
// looked up with Return comes back as resultRows to read with the arrow keys and a
// short spoken summary; the group commands jump to the definitions, synonyms
// or antonyms, and Return on a synonym or antonym looks that word up. A slow
// lookup is reported after a few seconds, Escape stops one that is running,
// and an answer overtaken by a newer lookup or a stop is dropped silently.
class DictionaryScreen : public Screen, public DictionaryResultRows {
public:
    static constexpr double stillLookingAfter = 4.0;

    DictionaryScreen();
    ~DictionaryScreen() override;

    std::vector<Row> resultRows; // the rows shown
    std::optional<LookupResult> last;
    std::string lastWord;
    std::int64_t pending = 0; // the lookup ticket, raised by each lookup and each stop
    std::optional<std::string> waitingFor;
    bool userMoving = false;
    std::string previousText;

    QPointer<DictionarySearchField> field;
    QPointer<DictionaryTable> table;
    QPointer<ThemedLabel> fieldLabel;
    QPointer<ThemedLabel> resultsLabel;

    void lookUpPressed();
    void lookUp(const std::string& word);
    void show(const LookupResult& result, const std::string& word);
    void activate(int row);
    void jump(Row::Kind kind, const std::string& name);
    // Every edit the user makes in the field.
    void textDidChange();

    static std::string intro();
    static std::string stillLooking(const std::string& word);
    static std::string stopped(const std::string& word);
    // Letters of any script, spaces, apostrophes and hyphens.
    static bool allowed(const std::string& character);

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
    void selectionChanged();
    bool focusInTable() const;
    void restyle();

    QPointer<QPushButton> lookUpButton_;
};
