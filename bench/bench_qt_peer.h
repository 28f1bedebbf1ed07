// The desktop toolkit the typing, list and frame benchmarks compare against: Qt 5
// Widgets on its offscreen platform, doing the same work in the same program. The
// toolkit's headers stay in their own file, apart from the layer's.
#pragma once

#include <string>
#include <vector>

namespace qtpeer {

// The application, made once on the offscreen platform; false when it cannot be.
bool Start();

// A line edit (with a QDoubleValidator for numbers) or a plain text edit, shown,
// taking characters as key presses.
class Typist {
public:
    enum Kind { Line, Number, Plain };
    explicit Typist(Kind kind);
    ~Typist();
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;
    // The text set at once, the cursor at its end.
    void Reset(const std::u16string& text);
    // One key press per character.
    void Type(const std::u16string& chars);

private:
    struct Impl;
    Impl* m_impl;
};

// A list widget shown, filled with addItems of rows made beforehand.
class List {
public:
    explicit List(const std::vector<std::u16string>& rows);
    ~List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    void Load();
    int Count() const;

private:
    struct Impl;
    Impl* m_impl;
};

// A shown MDI area taking n subwindows, each a small form (a label and an edit),
// shown, then cascaded and tiled; and closing them all again.
class Mdi {
public:
    Mdi();
    ~Mdi();
    Mdi(const Mdi&) = delete;
    Mdi& operator=(const Mdi&) = delete;
    void OpenAndArrange(int n);
    void CloseAll();
    int Count() const;

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace qtpeer
