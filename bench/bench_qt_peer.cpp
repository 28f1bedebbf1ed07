// The Qt side of the comparisons; see bench_qt_peer.h.
#include "bench_qt_peer.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>

namespace qtpeer {

namespace {

// Drives real Qt widgets behind private Impl structs, so callers need no Qt header. The
// constructors of Typist, List and Mdi go through Start first, because no widget may exist before
// the application, then show their widget and run the pending events, so that first-time layout
// does not fall into the calls made later. The destructors run the events once more after taking
// down their widget or subwindows.
QString ToQ(const std::u16string& s) {
    return QString::fromUtf16(s.data(), (int)s.size());
}

} // namespace

bool Start() {
    static std::unique_ptr<QApplication> app;
    if (app) return true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv, so they are static and live as long as it
    // does.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    return app != nullptr;
}

struct Typist::Impl {
    Kind kind;
    std::unique_ptr<QWidget> widget;
};

Typist::Typist(Kind kind) : m_impl(new Impl{kind, nullptr}) {
    Start();
    if (kind == Plain) {
        auto* e = new QPlainTextEdit;
        e->resize(400, 300);
        m_impl->widget.reset(e);
    } else {
        auto* e = new QLineEdit;
        e->resize(200, 22);
        if (kind == Number) {
            // The edit is the validator's parent and deletes it. Standard notation refuses
            // exponents, so the e of 1e5 is not taken.
            auto* v = new QDoubleValidator(e);
            v->setNotation(QDoubleValidator::StandardNotation);
            e->setValidator(v);
        }
        m_impl->widget.reset(e);
    }
    m_impl->widget->show();
    m_impl->widget->setFocus();
    QApplication::processEvents();
}

Typist::~Typist() {
    m_impl->widget.reset();
    QApplication::processEvents();
    delete m_impl;
}

void Typist::Reset(const std::u16string& text) {
    if (m_impl->kind == Plain) {
        // The kind is the only record of the widget's real type: this cast must match the branch
        // taken in the constructor.
        auto* e = static_cast<QPlainTextEdit*>(m_impl->widget.get());
        e->setPlainText(ToQ(text));
        e->moveCursor(QTextCursor::End);
    } else {
        auto* e = static_cast<QLineEdit*>(m_impl->widget.get());
        e->setText(ToQ(text));
        e->end(false);
    }
}

void Typist::Type(const std::u16string& chars) {
    QWidget* w = m_impl->widget.get();
    for (char16_t c : chars) {
        const QString text(QChar((ushort)c));
        // With key code 0 the widget has just the text to go by. sendEvent returns after the key
        // is handled, so the event can live on the stack; a surrogate pair would arrive as two
        // presses.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    }
}

struct List::Impl {
    QStringList rows;
    std::unique_ptr<QListWidget> list;
};

List::List(const std::vector<std::u16string>& rows) : m_impl(new Impl) {
    Start();
    // Converted here once, so that Load times the list and not the conversion.
    for (const std::u16string& r : rows) m_impl->rows << ToQ(r);
    m_impl->list = std::make_unique<QListWidget>();
    m_impl->list->resize(240, 300);
    m_impl->list->show();
    QApplication::processEvents();
}

List::~List() {
    m_impl->list.reset();
    QApplication::processEvents();
    delete m_impl;
}

void List::Load() {
    // Without this, repeated loads would pile up rows.
    m_impl->list->clear();
    m_impl->list->addItems(m_impl->rows);
}

int List::Count() const {
    return m_impl->list->count();
}

struct Mdi::Impl {
    QMdiArea area;
};

// The comma runs Start before new Impl, whose QMdiArea member is itself a widget.
Mdi::Mdi() : m_impl((Start(), new Impl)) {
    m_impl->area.resize(1024, 768);
    m_impl->area.show();
    QApplication::processEvents();
}

Mdi::~Mdi() {
    CloseAll();
    delete m_impl;
}

void Mdi::OpenAndArrange(int n) {
    QMdiArea& area = m_impl->area;
    for (int i = 0; i < n; ++i) {
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        layout->addWidget(new QLabel(QStringLiteral("Name %1").arg(i)));
        layout->addWidget(new QLineEdit(QStringLiteral("value %1").arg(i)));
        QMdiSubWindow* sub = area.addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Each window is shifted a little from the last: i = 3 is placed at (22, 19).
        sub->setGeometry(10 + i * 4, 10 + i * 3, 300, 200);
        sub->show();
    }
    QApplication::processEvents();
    area.cascadeSubWindows();
    area.tileSubWindows();
    QApplication::processEvents();
}

void Mdi::CloseAll() {
    m_impl->area.closeAllSubWindows();
    QApplication::processEvents();
}

int Mdi::Count() const {
    return m_impl->area.subWindowList().size();
}

} // namespace qtpeer
