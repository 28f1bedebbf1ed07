// The printer "Kestrova PDF": printer DCs drawn by the layer's GDI code, pages
// written as PNG files or as one PDF per document, through the PDF module (Cairo)
// that the first PDF document loads.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <xeport/lasterror.h>
#include <xeport/module.h>
#include <xeport/print.h>
#include <xeport/utf.h>

#include <xeportui/dialogerror.h>
#include <xeportui/layermodules.h>

#include "port/gdi/gdi.h"
#include "port/gdi/printer.h"

namespace {

// Runs printer DCs on a white A4 bitmap that ordinary GDI calls draw into. CreatePrinterDC
// registers the DC, StartDocW attaches a Job, and each StartPage and EndPage pair clears the
// bitmap and writes it out to temporary files. EndDoc renames those to their final names, while
// AbortDoc or deleting the DC removes them. The map of printers, the settings and the dialog
// service share one mutex; the list of last files and the dialog error belong to the calling
// thread.
constexpr int kDpi = 300;
// In pixels at kDpi: 210 / 25.4 * 300 is 2480.3, and 297 mm gives 3507.9 in the same way.
constexpr int kWidth = 2480;  // A4, 210 mm
constexpr int kHeight = 3508; // A4, 297 mm
constexpr const char16_t* kPrinterName = u"Kestrova PDF";

// One document, from StartDocW until EndDoc, AbortDoc or the deletion of its DC. Either pdf and
// pdfTemp are in use or, with png set, pngTemps holds one path per ended page.
struct Job {
    std::string folder;
    std::string base; // folder + name + "-" + number
    std::string pdfTemp;
    XePdfWriter* pdf = nullptr;
    std::vector<std::string> pngTemps;
    bool png = false;
    bool pageOpen = false;
    int pages = 0;
};

// The pixels behind bits belong to the page bitmap, which the DC owns, so the pointer is good only
// while the DC lives. A null job means that no document is open.
struct Printer {
    HBITMAP page = nullptr;
    uint32_t* bits = nullptr;
    std::unique_ptr<Job> job;
};

// Every other member is read and written with mu held.
struct Printers {
    std::mutex mu;
    std::unordered_map<HDC, Printer> map;
    xeport::PrintSettings settings;
    xeport::PrintDialogService dialog = nullptr;
    int nextJob = 1;
};
Printers& P() {
    // Never destroyed, so DCs deleted while the process exits still find a valid map and mutex.
    static auto* p = new Printers;
    return *p;
}

thread_local std::vector<std::string> t_lastFiles;
thread_local DWORD t_dialogError = 0;

// Folds only the ASCII letters a to z. Both strings must end together, so a mere prefix of the
// printer name does not match.
bool SameNoCase(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b) {
        char16_t x = *a, y = *b;
        if (x >= u'a' && x <= u'z') x = (char16_t)(x - 32);
        if (y >= u'a' && y <= u'z') y = (char16_t)(y - 32);
        if (x != y) return false;
    }
    return !*a && !*b;
}

std::string DefaultFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME is ignored. With no HOME either, the folder becomes
    // /tmp/.local/share/kestrova/print.
    if (data && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return base + "/kestrova/print";
}

// Creates each leading part in turn: "/a/b" tries "/a", then "/a/b", and the empty part before the
// first slash is skipped. EEXIST also comes back for a plain file, hence the stat at the end that
// insists on a folder.
bool MakeFolders(const std::string& path) {
    std::string at;
    size_t i = 0;
    while (i <= path.size()) {
        const size_t slash = path.find('/', i);
        at = path.substr(0, slash == std::string::npos ? path.size() : slash);
        if (!at.empty() && ::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The document name as a file name: never a path of its own.
std::string SafeName(LPCWSTR doc) {
    std::u16string n = doc ? std::u16string(doc) : std::u16string();
    if (n.size() > 100) n.resize(100);
    for (char16_t& c : n)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) c = u'_';
    // Leading dots become underscores, so ".." turns into "__" and no name starts out hidden.
    for (char16_t& c : n) {
        if (c != u'.') break;
        c = u'_';
    }
    if (n.empty()) n = u"Document";
    return xeport::Utf16ToUtf8(n);
}

bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Drops an unfinished document. The writer is closed before its file is unlinked, and the fields
// are cleared so that a second call does nothing.
void Discard(Job& j) {
    if (j.pdf) {
        xeport::modules::Pdf()->close(j.pdf);
        j.pdf = nullptr;
        ::unlink(j.pdfTemp.c_str());
    }
    for (const std::string& t : j.pngTemps) ::unlink(t.c_str());
    j.pngTemps.clear();
}

// The caller must hold P().mu. The pointer survives insertions of other DCs, but not the erase in
// PrinterDcDeleted.
Printer* FindPrinter(HDC dc) {
    auto it = P().map.find(dc);
    return it == P().map.end() ? nullptr : &it->second;
}

void FillWhite(Printer& p) {
    for (size_t i = 0; i < (size_t)kWidth * kHeight; ++i) p.bits[i] = 0x00FFFFFF;
}

HGLOBAL MakeDevNames() {
    const std::u16string driver = u"winspool", device = kPrinterName, output = u"PDF:";
    // The 3 extra characters are the terminators; GMEM_ZEROINIT has already zeroed them, so the
    // copies below leave them out.
    const size_t chars = driver.size() + device.size() + output.size() + 3;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + chars * 2);
    if (!g) return nullptr;
    auto* d = (DEVNAMES*)GlobalLock(g);
    // Offsets count characters from the start of the block, not bytes. With an 8-byte DEVNAMES the
    // driver is at 4, the device at 4 + 8 + 1 = 13 and the output at 13 + 12 + 1 = 26.
    const WORD first = sizeof(DEVNAMES) / 2;
    d->wDriverOffset = first;
    d->wDeviceOffset = (WORD)(first + driver.size() + 1);
    d->wOutputOffset = (WORD)(d->wDeviceOffset + device.size() + 1);
    d->wDefault = 1;
    auto* text = (char16_t*)d;
    std::memcpy(text + d->wDriverOffset, driver.c_str(), driver.size() * 2);
    std::memcpy(text + d->wDeviceOffset, device.c_str(), device.size() * 2);
    std::memcpy(text + d->wOutputOffset, output.c_str(), output.size() * 2);
    GlobalUnlock(g);
    return g;
}

HGLOBAL MakeDevMode() {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEW));
    if (!g) return nullptr;
    auto* m = (DEVMODEW*)GlobalLock(g);
    std::memcpy(m->dmDeviceName, kPrinterName,
                std::char_traits<char16_t>::length(kPrinterName) * 2);
    m->dmSpecVersion = 0x0401;
    m->dmSize = sizeof(DEVMODEW);
    // dmFields names the members that hold meaningful values. Collation is listed too, and its
    // zeroed member means not collated.
    m->dmFields =
        DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLLATE;
    m->dmOrientation = DMORIENT_PORTRAIT;
    m->dmPaperSize = DMPAPER_A4;
    m->dmCopies = 1;
    m->dmPrintQuality = kDpi;
    m->dmYResolution = kDpi;
    GlobalUnlock(g);
    return g;
}

} // namespace

HDC CreatePrinterDC(LPCWSTR device) {
    if (!device || !SameNoCase(device, kPrinterName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kWidth;
    // A negative height makes the bitmap top-down, so bits[0] is the top left pixel and rows
    // follow in the order the PNG and PDF writers read them.
    bi.bmiHeader.biHeight = -kHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP page = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!page) {
        DeleteDC(dc);
        return nullptr;
    }
    SelectObject(dc, page);
    {
        // The DC owns its page: it goes with the DC.
        xeport::gdi::Guard g(xeport::gdi::Mutex());
        if (auto* s = xeport::gdi::Dc(dc)) s->ownedBitmap = page;
    }
    // Taken only after the GDI guard is released, so the two locks are never nested here.
    std::lock_guard<std::mutex> lock(P().mu);
    Printer& p = P().map[dc];
    p.page = page;
    p.bits = (uint32_t*)bits;
    FillWhite(p);
    return dc;
}

// The job is attached to the DC as the last step, so any failure before that leaves the DC without
// a document and StartDocW can be tried again. A second document on a busy DC is refused.
int StartDocW(HDC dc, const DOCINFOW* info) {
    std::lock_guard<std::mutex> lock(P().mu);
    Printer* p = FindPrinter(dc);
    if (!p || p->job) {
        SetLastError(p ? 170L /* ERROR_BUSY */ : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    auto job = std::make_unique<Job>();
    job->png = P().settings.png;
    job->folder = P().settings.folder.empty() ? DefaultFolder() : P().settings.folder;
    while (job->folder.size() > 1 && job->folder.back() == '/') job->folder.pop_back();
    if (!MakeFolders(job->folder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return SP_ERROR;
    }
    const std::string name = SafeName(info ? info->lpszDocName : nullptr);
    // Takes the first number free in both formats: if "Report-1.pdf" exists, a PNG document also
    // moves on to "Report-2". Page one stands for all the PNG pages.
    for (int n = 1;; ++n) {
        const std::string base = job->folder + "/" + name + "-" + std::to_string(n);
        if (!Exists(base + ".pdf") && !Exists(base + "-p1.png")) {
            job->base = base;
            break;
        }
    }
    if (!job->png) {
        job->pdfTemp = job->base + ".pdf.part";
        const XePdfModule* pdf = xeport::modules::Pdf();
        if (!pdf) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return SP_ERROR;
        }
        // The page size is given in points: 2480 * 72 / 300 = 595.2 by 841.92.
        job->pdf = pdf->open(job->pdfTemp.c_str(), kWidth * 72.0 / kDpi, kHeight * 72.0 / kDpi);
        if (!job->pdf) {
            ::unlink(job->pdfTemp.c_str());
            SetLastError(ERROR_ACCESS_DENIED);
            return SP_ERROR;
        }
    }
    p->job = std::move(job);
    return P().nextJob++;
}

int StartPage(HDC dc) {
    std::lock_guard<std::mutex> lock(P().mu);
    Printer* p = FindPrinter(dc);
    if (!p || !p->job || p->job->pageOpen) return SP_ERROR;
    // All pages share one bitmap, so the previous page, and anything drawn between pages, is wiped
    // here.
    FillWhite(*p);
    p->job->pageOpen = true;
    return 1;
}

int EndPage(HDC dc) {
    // Completes pending drawing before the bitmap is read, and does so before taking the mutex.
    GdiFlush();
    std::lock_guard<std::mutex> lock(P().mu);
    Printer* p = FindPrinter(dc);
    if (!p || !p->job || !p->job->pageOpen) return SP_ERROR;
    Job& j = *p->job;
    // The page is closed and counted before it is written, so a failed write still uses up its
    // page number and cannot be repeated by another EndPage.
    j.pageOpen = false;
    ++j.pages;
    bool ok;
    if (j.png) {
        const std::string temp = j.base + "-p" + std::to_string(j.pages) + ".png.part";
        FILE* f = std::fopen(temp.c_str(), "wb");
        // WritePng returns false for a null file, which covers a failed fopen.
        ok = xeport::gdi::WritePng(f, p->bits, kWidth, kHeight, kWidth);
        if (f && std::fclose(f) != 0) ok = false;
        j.pngTemps.push_back(temp);
    } else {
        // The last argument is the size of a pixel in points, 72 / 300 = 0.24.
        ok = xeport::modules::Pdf()->page(j.pdf, p->bits, kWidth, kHeight, kWidth, 72.0 / kDpi);
    }
    return ok ? 1 : SP_ERROR;
}

int EndDoc(HDC dc) {
    Printer* p;
    {
        // The lock is held only for this check, because EndPage below takes the same non-recursive
        // mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> lock(P().mu);
        p = FindPrinter(dc);
        if (!p || !p->job) return SP_ERROR;
    }
    if (p->job->pageOpen) EndPage(dc);
    std::lock_guard<std::mutex> lock(P().mu);
    // Taking the job out frees the DC for a new StartDocW, whether or not the files below succeed.
    std::unique_ptr<Job> j = std::move(p->job);
    std::vector<std::string> files;
    bool ok = true;
    if (j->pdf) {
        // The PDF gets its final name only if close reports success; otherwise the temporary file
        // is removed.
        ok = xeport::modules::Pdf()->close(j->pdf);
        j->pdf = nullptr;
        const std::string final = j->base + ".pdf";
        if (ok && ::rename(j->pdfTemp.c_str(), final.c_str()) == 0)
            files.push_back(final);
        else
            ::unlink(j->pdfTemp.c_str());
    }
    for (const std::string& t : j->pngTemps) {
        const std::string final = t.substr(0, t.size() - 5); // without ".part"
        if (ok && ::rename(t.c_str(), final.c_str()) == 0)
            files.push_back(final);
        else
            ::unlink(t.c_str());
    }
    t_lastFiles = files;
    return ok ? 1 : SP_ERROR;
}

// Leaves the DC itself usable for another document, and the thread's list of last files unchanged.
int AbortDoc(HDC dc) {
    std::lock_guard<std::mutex> lock(P().mu);
    Printer* p = FindPrinter(dc);
    if (!p || !p->job) return SP_ERROR;
    Discard(*p->job);
    p->job.reset();
    return 1;
}

BOOL PrintDlgW(LPPRINTDLGW pd) {
    t_dialogError = 0;
    if (!pd || pd->lStructSize < sizeof(PRINTDLGW)) {
        t_dialogError = 0xFFFF; // CDERR_DIALOGFAILURE
        return FALSE;
    }
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        xeport::PrintDialogService service;
        {
            // The service is copied out and called without the lock, so a dialog may itself call
            // functions that take it, such as SetPrintSettings.
            std::lock_guard<std::mutex> lock(P().mu);
            service = P().dialog;
        }
        if (!service || !service(pd)) return FALSE;
    } else if (pd->hDevMode || pd->hDevNames) {
        t_dialogError = 0x1009; // PDERR_RETDEFFAILURE
        return FALSE;
    }
    // Only what the dialog left empty is filled in, so its own choices stand.
    if (!pd->hDevNames) pd->hDevNames = MakeDevNames();
    if (!pd->hDevMode) pd->hDevMode = MakeDevMode();
    if (!pd->nCopies) pd->nCopies = 1;
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) pd->hDC = CreatePrinterDC(kPrinterName);
    return TRUE;
}

DWORD CommDlgExtendedError() {
    return t_dialogError;
}

void xeport::ui::SetCommonDialogError(DWORD code) {
    t_dialogError = code;
}

// StartDocW reads the settings once, so a change here does not affect a document already open.
void xeport::SetPrintSettings(const PrintSettings& settings) {
    std::lock_guard<std::mutex> lock(P().mu);
    P().settings = settings;
}

xeport::PrintSettings xeport::GetPrintSettings() {
    std::lock_guard<std::mutex> lock(P().mu);
    return P().settings;
}

std::vector<std::string> xeport::LastPrintedFiles() {
    return t_lastFiles;
}

void xeport::SetPrintDialogService(PrintDialogService service) {
    std::lock_guard<std::mutex> lock(P().mu);
    P().dialog = service;
}

namespace xeport::gdi {

// False means that the DC is not a printer or that the index is not handled here, and *value is
// then untouched.
bool PrinterDeviceCaps(HDC dc, int index, int* value) {
    {
        std::lock_guard<std::mutex> lock(P().mu);
        if (!FindPrinter(dc)) return false;
    }
    switch (index) {
    case TECHNOLOGY:
        *value = DT_RASPRINTER;
        return true;
    case HORZRES:
    case PHYSICALWIDTH:
        *value = kWidth;
        return true;
    case VERTRES:
    case PHYSICALHEIGHT:
        *value = kHeight;
        return true;
    case HORZSIZE:
        *value = 210;
        return true;
    case VERTSIZE:
        *value = 297;
        return true;
    case LOGPIXELSX:
    case LOGPIXELSY:
        *value = kDpi;
        return true;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        *value = 0;
        return true;
    case BITSPIXEL:
        *value = 32;
        return true;
    default:
        return false; // as any DC
    }
}

// Called for any DC; one that is not a printer is ignored. The entry must go, because the handle
// value may be reused for another DC. The bitmap is not freed here, as the DC owns it.
void PrinterDcDeleted(HDC dc) {
    std::lock_guard<std::mutex> lock(P().mu);
    auto it = P().map.find(dc);
    if (it == P().map.end()) return;
    if (it->second.job) Discard(*it->second.job);
    P().map.erase(it);
}

} // namespace xeport::gdi
