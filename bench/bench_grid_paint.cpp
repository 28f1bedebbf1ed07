// Full repaints of a 1280 × 800 grid window with double buffering: ten columns (a
// masked number, texts, a date, a check box, a combo over a 1,000-row code dataset)
// over 1k, 100k and 1M rows. Each iteration scrolls (SetVScroll) to the top, the
// middle or the end, and repaints everything at once (InvalidateGrid). Modes: plain;
// UseExSizing "Both" with UseNewScroll and random row heights; a column suppressed in
// runs of 10; and apart, an image column suppressed over all rows (each cell of it
// counts the equal rows above it).
//
// The peer, in the same program: Qt's QTableView (offscreen) over a
// QAbstractTableModel of the same values and the same viewport, scrollTo the same row
// and viewport()->render into a QImage.
#include <benchmark/benchmark.h>

#include <xeport/wingdi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "edit_host.h"
#include "grid/model/Xe_Grid.h"

#if XE_BENCH_QT
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>
#endif

namespace {

constexpr int kWidth = 1280, kHeight = 800;
// The value arrives as the third benchmark argument and is half of the key under which
// BM_GridPaint keeps a Stage, since the mode changes how the grid is built and not how it is
// painted.
enum Mode { PLAIN = 0, SIZED = 1, RUNS = 2, IMAGE_RUN = 3 };

// The value of a cell, the same for both programs.
std::u16string Value(int row, int column) {
    static const char16_t* const names[] = {u"Apple", u"Berry", u"Cherry", u"Date", u"Elder"};
    // Digits and the minus sign are ASCII, so widening char by char gives correct UTF-16.
    auto num = [](long long v) {
        const std::string s = std::to_string(v);
        return std::u16string(s.begin(), s.end());
    };
    switch (column) {
    // Row 3 gives 111.25; row 2703 gives 100011, which wraps to 11.25.
    case 0: return num((long long)row * 37 % 100000) + u".25";
    case 1: return names[row % 5];
    // The month stays within 10 to 12 and the day within 10 to 27, so both have two digits and the
    // date is valid: row 20 gives 20241212.
    case 2: return u"2024" + num(10 + row % 3) + num(10 + row % 18);
    case 3: return row % 2 ? u"true" : u"false";
    // These keys repeat after 1,000 rows and must match the k column of the code dataset built in
    // Stage: row 1234 gives C234.
    case 4: return u"C" + num(row % 1000);
    // Ten neighbouring rows share a value, rows 20 to 29 all being G2; this makes the runs that
    // RUNS suppresses.
    case 5: return u"G" + num(row / 10);
    case 6: return num(row % 977);
    case 7: return u"Note " + num(row);
    case 8: return names[(row / 3) % 5];
    default: return u"img";
    }
}

// The order must follow the case numbers in Value: the index serves as dataset column, grid column
// and Qt section alike.
const char16_t* const kColumns[] = {u"amount", u"name", u"day", u"flag", u"code",
                                    u"grp",    u"qty",  u"note", u"city", u"pic"};

// A form with both datasets and a bound grid, built once per row count and mode. The constructor
// reports failure by returning early with grid null, which the caller has to check before
// painting.
struct Stage {
    explicit Stage(int rows, int mode) {
        // Host and form are made larger than the grid, 1320 x 860 and 1300 x 820, leaving room for
        // its full 1280 x 800.
        MoveWindow(place.on.host.m_hWnd, 0, 0, kWidth + 40, kHeight + 60, FALSE);
        MoveWindow(place.form->Hwnd(), 0, 0, kWidth + 20, kHeight + 20, FALSE);
        std::u16string codes;
        for (int i = 0; i < 1000; ++i) {
            const std::string n = std::to_string(i);
            const std::u16string k(n.begin(), n.end());
            codes += u"<record><k>C" + k + u"</k><v>Code " + k + u"</v></record>";
        }
        std::u16string columns;
        for (const char16_t* c : kColumns)
            columns += u"<colinfo id='" + std::u16string(c) + u"' type='STRING' size='20'/>";
        if (place.form->Build(u"<Datasets><Dataset Id='ds'><Contents>" + columns +
                              u"</Contents></Dataset><Dataset Id='codes'><Contents><colinfo "
                              u"id='k' type='STRING' size='8'/><colinfo id='v' type='STRING' "
                              u"size='12'/>" +
                              codes + u"</Contents></Dataset></Datasets>") != 0)
            return;
        Xe_DatasetComp* comp = place.form->GetDatasetComp(u"ds");
        Xe_Dataset* ds = comp ? comp->GetSafeDataset() : nullptr;
        if (!ds) return;
        // Rows go in before the grid exists, so filling the dataset involves no grid. With 1M rows
        // this sets ten million cells.
        for (int r = 0; r < rows; ++r) {
            const int at = ds->AppendRow(0);
            for (int c = 0; c < 10; ++c) ds->SetColumn(at, c, Xe_WString(Value(r, c).c_str()));
        }
        grid = new Xe_Grid;
        auto* wrapper = new Xe_ComponentWrapper;
        wrapper->SetComponent(grid);
        wrapper->m_pContainer = place.form;
        wrapper->m_strTypeName = u"XeGrid";
        wrapper->m_strModuleName = u"XeGrid";
        wrapper->SetID(u"grid");
        grid->InitObject(place.form, u"Grid");
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Left", u"0", 0);
        attributes.AddStr(u"Top", u"0", 0);
        attributes.AddStr(u"Width", u"1280", 0);
        attributes.AddStr(u"Height", u"800", 0);
        attributes.AddStr(u"BindDataset", u"ds", 0);
        attributes.AddStr(u"UseDBuff", u"true", 0);
        wrapper->CreateComponent(Xe_WString(u"grid"), &attributes, nullptr, nullptr, 100, 0);
        place.form->GetComponentList().Add(wrapper);
        grid->InitComponent();
        grid->OnStartEventForComponent(nullptr, nullptr);
        const char16_t* body[] = {
            u"<cell col='0' colid='amount' display='number' mask='#,##0.00'/>",
            u"<cell col='1' colid='name'/>",
            u"<cell col='2' colid='day' display='date' mask='yyyy-MM-dd'/>",
            u"<cell col='3' colid='flag' display='checkbox'/>",
            u"<cell col='4' colid='code' display='combo' combodataset='codes' combocol='k' "
            u"combotext='v'/>",
            mode == RUNS ? u"<cell col='5' colid='grp' suppress='1'/>" : u"<cell col='5' colid='grp'/>",
            u"<cell col='6' colid='qty' display='number'/>",
            u"<cell col='7' colid='note'/>",
            u"<cell col='8' colid='city'/>",
            mode == IMAGE_RUN ? u"<cell col='9' colid='pic' display='image' suppress='1'/>"
                              : u"<cell col='9' colid='pic'/>",
        };
        std::u16string contents = u"<c><columns>";
        for (int i = 0; i < 10; ++i) contents += u"<col width='120'/>";
        contents += u"</columns><head>";
        // The column number is written as a single character, which holds for indexes 0 to 9; a
        // tenth index would need real number formatting.
        for (int i = 0; i < 10; ++i)
            contents += u"<cell col='" + std::u16string(1, (char16_t)(u'0' + i)) + u"' text='" +
                        kColumns[i] + u"'/>";
        contents += u"</head><body>";
        for (const char16_t* b : body) contents += b;
        contents += u"</body></c>";
        // On failure the pointer is merely dropped, not deleted, because the wrapper already owns
        // the grid.
        if (grid->SetContents(Xe_WString(contents.c_str())) != 0) {
            grid = nullptr;
            return;
        }
        if (mode == IMAGE_RUN) {
            // An image of the image store, drawn in the run's middle.
            HDC screen = CreateCompatibleDC(nullptr);
            image = CreateCompatibleBitmap(screen, 16, 16);
            DeleteDC(screen);
            Xe_GridBitmap entry;
            // Equals the text Value returns for column 9 in every row.
            entry.m_ImageID = u"img";
            entry.m_hBitmap = image;
            grid->m_Win.m_BitmapList.Add(entry);
        }
        if (mode == SIZED) {
            // UseExSizing "Both" with UseNewScroll, and a random height for every row.
            grid->m_ExSizingRow = 1;
            grid->m_ExSizingCol = 1;
            grid->m_UseNewScroll = 1;
            std::mt19937 random(7);
            grid->m_RowSizes.ResetNoList(1, rows, 18);
            // Heights run from 12 to 39, and the fixed seed repeats the same ones in every run of
            // the program. The total is recalculated after the last size is set, and the grid is
            // reset after that.
            for (int r = 0; r < rows; ++r)
                grid->m_RowSizes.SetSize(r, 0, 12 + (int)(random() % 28));
            grid->m_RowSizes.RecalcTotal();
            grid->ResetGrid(0, 1);
            grid->m_Win.ResetScrollPos(0, 0);
        }
        ShowWindow(place.form->Hwnd(), SW_SHOW);
    }
    // The body runs before the member place is destroyed, so the grid is still alive here. The
    // list is emptied before the bitmap is deleted, leaving no entry with a dead handle.
    ~Stage() {
        if (grid) grid->m_Win.m_BitmapList.Clear();
        if (image) DeleteObject(image);
    }
    EditHostStage place;
    Xe_Grid* grid = nullptr; // owned by its wrapper in the form
    HBITMAP image = nullptr;
};

// For 1,000 rows the positions 0, 1 and 2 give rows 0, 500 and 999.
int Target(int rows, int position) {
    return position == 0 ? 0 : position == 1 ? rows / 2 : rows - 1;
}

void BM_GridPaint(benchmark::State& state) {
    const int rows = (int)state.range(0), position = (int)state.range(1), mode = (int)state.range(2);
    // Stages live until the program ends and are shared by the three positions, so 36 argument
    // sets need 12 stages. It also spares a rebuild when the library calls this function again to
    // settle the iteration count.
    static std::map<std::pair<int, int>, std::unique_ptr<Stage>> stages;
    std::unique_ptr<Stage>& stage = stages[{rows, mode}];
    if (!stage) stage = std::make_unique<Stage>(rows, mode);
    Xe_Grid* grid = stage->grid;
    // Catches each early return of the Stage constructor, and a grid that does not show all rows
    // of its dataset.
    if (!grid || grid->GetRowCount() != rows) {
        state.SkipWithError("no grid");
        return;
    }
    const int target = Target(rows, position);
    for (auto _ : state) {
        // The target is the same in each iteration, so from the second one on the work is mainly
        // the repaint.
        grid->m_Win.SetVScroll(target);
        grid->m_Win.InvalidateGrid(1, 1, 1, -1, -1, -1, 1, 1);
    }
    // The counters are read after the timed loop and do not add to the measured time.
    state.counters["top"] = grid->m_TopRow;
    state.counters["page"] = grid->m_PageRowsPart;
    // Column 5 in RUNS and column 9 otherwise: the cells that can carry suppress in the body
    // above.
    state.counters["run"] = grid->GetSuppressIndex(target, grid->m_BodyCells.GetItem(mode == RUNS ? 5 : 9), -1, -1);
    state.counters["supp"] = grid->m_BodyCells.GetItem(mode == RUNS ? 5 : 9)->m_Suppress;
    state.counters["width"] = grid->m_AreaWidth;
}
BENCHMARK(BM_GridPaint)
    ->ArgNames({"rows", "at", "mode"})
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}, {PLAIN, SIZED, RUNS, IMAGE_RUN}})
    ->Unit(benchmark::kMicrosecond);

#if XE_BENCH_QT
// Stores nothing but the row count: each value is computed when the view asks for it, while the
// grid reads a filled dataset.
class Model : public QAbstractTableModel {
public:
    explicit Model(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_rows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 10; }
    QVariant data(const QModelIndex& index, int role) const override {
        // Odd rows are checked, as Value gives "true" for them. The column returns no display
        // text, so the box stands alone.
        if (index.column() == 3 && role == Qt::CheckStateRole)
            return index.row() % 2 ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::DisplayRole || index.column() == 3) return QVariant();
        // The text is what the grid's combo finds for the key: row 1234 has C234 and shows Code
        // 234.
        if (index.column() == 4)
            return QString::fromUtf16(u"Code ") + QString::number(index.row() % 1000);
        const std::u16string v = Value(index.row(), index.column());
        return QString::fromUtf16(v.data(), (int)v.size());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole || o != Qt::Horizontal) return QVariant();
        return QString::fromUtf16(kColumns[section]);
    }

private:
    int m_rows;
};

// QApplication keeps references to argc and argv, so they are static like the object itself. The
// platform variable must be set before the constructor runs, as that is when Qt picks its platform
// plugin.
QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_grid_paint";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

void BM_QtTableView(benchmark::State& state) {
    // Must come first: a widget cannot be created without a QApplication.
    App();
    const int rows = (int)state.range(0), position = (int)state.range(1);
    // Declared before the view, which does not own it, so that the view is destroyed first.
    Model model(rows);
    QTableView view;
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    for (int c = 0; c < 10; ++c) view.setColumnWidth(c, 120);
    view.verticalHeader()->hide();
    // A hidden header still determines the row heights.
    view.verticalHeader()->setDefaultSectionSize(18);
    view.show();
    // Taken after show, when the layout has settled; the viewport excludes the column header and
    // visible scroll bars.
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    const int target = Target(rows, position);
    for (auto _ : state) {
        // For the last row the scroll stops at its maximum, so that row ends up at the bottom of
        // the viewport, not at the top.
        view.scrollTo(model.index(target, 0), QAbstractItemView::PositionAtTop);
        view.viewport()->render(&image);
    }
}
// There is no mode argument: the peer has uniform rows and no suppressed column, which compares
// with PLAIN.
BENCHMARK(BM_QtTableView)
    ->ArgNames({"rows", "at"})
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);
#endif

} // namespace
