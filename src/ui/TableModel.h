#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the window's list table reads from the screen on top.
class TableModel {
public:
    virtual ~TableModel() = default;

    virtual std::int64_t rowCount() const = 0;
    virtual std::string rowText(std::int64_t row) const = 0;
    // Extra space stands above the row.
    virtual bool rowGap(std::int64_t row) const = 0;
    // Help text for assistive technology.
    virtual std::optional<std::string> rowHint(std::int64_t row) const = 0;
    virtual std::int64_t selectedRow() const = 0;
    virtual void setSelectedRow(std::int64_t row) = 0;
    // The row is chosen (Return).
    virtual void activate(std::int64_t row) = 0;
    // Left (-1) or Right (+1); true when the row took the step.
    virtual bool adjust(std::int64_t row, std::int64_t by) = 0;
    // One typed character; true when it ran a hot key.
    virtual bool hotkey(const std::string& character) = 0;
    // What is said when the row gains focus.
    virtual std::string focusText(std::int64_t row) const = 0;
};
