// Pictures of image packages: the items, the package and resource-file readers, the
// list as download receiver, the image lists of a group and the shared resources.
#include "XePlatformLib/Xe_ImageItem.h"

#include <xeport/wingdi.h>

#include <cstdint>
#include <cstring>

#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Global/Xe_ImageWin32.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

const WCHAR kPellImage[] = u"PellImage";

// Assembles the value byte by byte, low byte first, so the data needs no alignment: 28 00 00 00 in
// hex gives 40.
uint32_t U32(const BYTE* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint16_t U16(const BYTE* p) {
    return (uint16_t)(p[0] | (p[1] << 8));
}

void PutU32(BYTE* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (BYTE)(v >> (8 * i));
}

// A resource type or name field at offset within the header that ends at end: an
// ordinal (0xFFFF and a 16-bit number) or a terminated UTF-16 text. False when it
// does not end inside the header.
bool ReadResourceId(const BYTE* data, uint64_t& at, uint64_t end, bool& ordinal, int& number,
                    Xe_WString& text) {
    // The offset is moved only past bytes that were checked against end, so the next field can be
    // read from where this one stopped.
    if (at + 2 > end) return false;
    if (U16(data + at) == 0xFFFF) {
        if (at + 4 > end) return false;
        ordinal = true;
        number = U16(data + at + 2);
        at += 4;
        return true;
    }
    ordinal = false;
    text.Empty();
    for (;;) {
        if (at + 2 > end) return false;
        const WCHAR c = (WCHAR)U16(data + at);
        at += 2;
        if (!c) return true;
        text += c;
    }
}

// Sizes of a packed bitmap as the file form needs them: the pixels, and the bytes
// before them that header, masks and colour table take.
void PackedSizes(const BYTE* p, uint32_t n, uint32_t& pixels, uint64_t& before) {
    pixels = 0;
    // Until a better figure is found, everything counts as header, which keeps the pixel offset in
    // GetSaveBuffer from pointing into header data.
    before = n;
    size_t header = 0, image = 0;
    if (xeport::PackedDibSizes(p, n, DIB_RGB_COLORS, &header, &image))
        before = header;
    else if (n >= 4)
        before = U32(p) < n ? U32(p) : n;
    // Shorter data has no full BITMAPINFOHEADER, so the fields read below would lie outside it;
    // pixels then stays 0.
    if (n < sizeof(BITMAPINFOHEADER)) return;
    pixels = U32(p + 20);
    const int32_t width = (int32_t)U32(p + 4), height = (int32_t)U32(p + 8);
    const uint16_t bits = U16(p + 14);
    // Uncompressed bitmaps may leave the image size field at 0, so it is worked out from width,
    // height and bit depth. Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, (240
    // + 31) / 32 is 8, times 4 is 32 bytes.
    if (pixels == 0 && bits != 0) {
        const uint64_t row =
            (((uint64_t)(width < 0 ? -(int64_t)width : width) * bits + 31) / 32) * 4;
        // A negative height marks a top-down bitmap; only its magnitude matters for the size.
        // Widening before the negation keeps the smallest 32-bit value from overflowing.
        const uint64_t rows = (uint64_t)(height < 0 ? -(int64_t)height : height);
        const uint64_t total = row * rows;
        pixels = total > UINT32_MAX ? UINT32_MAX : (uint32_t)total;
    }
}

} // namespace

// ---- items

Xe_ImageItem::~Xe_ImageItem() {
    // The bitmap goes before its decoder, because only the decoder knows whether a loaded picture
    // or the item itself owns the handle. Outstanding references are not considered: handles given
    // out earlier end with the item.
    if (m_pDecoder) {
        if (m_hBitmap) m_pDecoder->DestroyBitmap(m_hBitmap);
        delete m_pDecoder;
    }
    m_pDecoder = nullptr;
    m_hBitmap = nullptr;
}

// Copies the ID, the bytes and the kind. The bitmap, its decoder and the count stay behind, so two
// items never release the same handle; m_strURL is not copied either, which SetStream makes up
// for.
int Xe_ImageItem::Set(const Xe_ImageItem* other) {
    if (!other || other == this) return 1;
    m_strID = other->m_strID;
    m_bytes = other->m_bytes;
    m_nKind = other->m_nKind;
    return 1;
}

// Decodes on first use and then shares the one handle, counting each call; each successful call
// needs a matching DestroyBitmap. A failure removes the decoder again, so a later call starts
// afresh.
HBITMAP Xe_ImageItem::CreateBitmap() {
    if (m_hBitmap) {
        ++m_nBitmapRefs;
        return m_hBitmap;
    }
    m_pDecoder = new Xe_ImageWin32;
    HBITMAP h = nullptr;
    if (!m_bytes.IsEmpty()) h = m_pDecoder->CreateBitmap(m_bytes, m_bytes.GetLength(), m_nKind);
    if (!h) {
        delete m_pDecoder;
        m_pDecoder = nullptr;
        m_nBitmapRefs = 0;
        return nullptr;
    }
    m_hBitmap = h;
    m_nBitmapRefs = 1;
    return h;
}

// A handle that is not this item's is ignored. The bitmap and decoder go only when the count
// reaches zero, after which CreateBitmap can decode the kept bytes again.
void Xe_ImageItem::DestroyBitmap(HBITMAP bitmap) {
    if (!bitmap || bitmap != m_hBitmap) return;
    if (--m_nBitmapRefs > 0) return;
    m_nBitmapRefs = 0;
    if (m_pDecoder) {
        m_pDecoder->DestroyBitmap(m_hBitmap);
        delete m_pDecoder;
    }
    m_pDecoder = nullptr;
    m_hBitmap = nullptr;
}

// Kind 1 holds a packed bitmap without the 14-byte file header that a bitmap file begins with, so
// one is put in front. Other kinds are saved byte for byte.
void Xe_ImageItem::GetSaveBuffer(Xe_Buffer& out) const {
    if (m_nKind != 1) {
        out = m_bytes;
        return;
    }
    const uint32_t n = (uint32_t)m_bytes.GetLength();
    const BYTE* p = m_bytes;
    uint32_t pixels = 0;
    uint64_t before = 0;
    if (p) PackedSizes(p, n, pixels, before);
    // The pixels are taken to be the tail of the file. With 40 bytes of header and 64 of pixels, n
    // is 104, the file 118 bytes and the offset 118 - 64 = 54, which equals the minimum of 14 +
    // 40.
    const uint64_t fileSize = (uint64_t)n + 14;
    // The pixels never start inside the header or its colour table.
    uint64_t offset = fileSize > pixels ? fileSize - pixels : 14;
    if (offset < 14 + before) offset = 14 + before;
    // Keeps the offset within the file when the sizes in the header claim more than the data
    // holds.
    if (offset > fileSize) offset = fileSize;
    BYTE header[14] = {'B', 'M'};
    PutU32(header + 2, (uint32_t)fileSize);
    PutU32(header + 10, (uint32_t)offset);
    out.Empty();
    out.Append(header, 14);
    if (n) out.Append(p, (LONG)n);
}

void Xe_ImageItemHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_ImageItem*>(target)->Set(static_cast<const Xe_ImageItem*>(source));
}

int Xe_ImageItemHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmpW(static_cast<const Xe_ImageItem*>(a)->m_strID,
                       static_cast<const Xe_ImageItem*>(b)->m_strID);
}

// ---- the list of one package

const Xe_ImageItem& Xe_ImageItemList::operator[](int index) const {
    static const Xe_ImageItem empty;
    const Xe_ImageItem* item = GetItem(index);
    return item ? *item : empty;
}

Xe_ImageItem* Xe_ImageItemList::GetItemFromID(const Xe_WString& id) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        auto* item = static_cast<Xe_ImageItem*>(Xe_ObjList::GetItem(i));
        if (item && xe_stricmpW(item->m_strID, id) == 0) return item;
    }
    return nullptr;
}

Xe_ImageItem* Xe_ImageItemList::GetItemFromBitmap(HBITMAP bitmap) const {
    // Items without a decoded bitmap hold a null handle, so a null argument would match the first
    // of them.
    if (!bitmap) return nullptr;
    for (int i = 0, n = Count(); i < n; ++i) {
        auto* item = static_cast<Xe_ImageItem*>(Xe_ObjList::GetItem(i));
        if (item && item->m_hBitmap == bitmap) return item;
    }
    return nullptr;
}

HBITMAP Xe_ImageItemList::CreateBitmap(const Xe_WString& id) {
    Xe_ImageItem* item = GetItemFromID(id);
    return item ? item->CreateBitmap() : nullptr;
}

// Returns 1 when an item owns the handle, even if other references keep the bitmap alive, and 0
// when none does.
int Xe_ImageItemList::DestroyBitmap(HBITMAP bitmap) {
    Xe_ImageItem* item = GetItemFromBitmap(bitmap);
    if (!item) return 0;
    item->DestroyBitmap(bitmap);
    return 1;
}

// Appends to ids without emptying it, so the returned count includes whatever the caller already
// had there.
int Xe_ImageItemList::GetIDStrList(Xe_WStrList& ids) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (const Xe_ImageItem* item = GetItem(i)) ids.Add(item->m_strID);
    return ids.Count();
}

void Xe_ImageItemList::SetContext(Xe_Container* container) {
    Initialize(container);
    m_pContainer = container;
}

int Xe_ImageItemList::SetStream(const BYTE* bytes, int length) {
    // The old items go before the input is looked at, so empty input also leaves an empty list.
    Clear();
    if (!bytes || length <= 0) return 0;
    const uint64_t size = (uint64_t)length;
    // Either letter alone is enough to choose the package form; everything else is read as a
    // resource file.
    if (bytes[0] == 'Q' || (length > 1 && bytes[1] == 'R')) {
        // A package: records from offset 2, the record count in the last four bytes.
        // Every field ends before the last byte.
        if (length < 6) return 0;
        const uint32_t count = U32(bytes + length - 4);
        uint64_t at = 2;
        // Reads a four-byte length and that many bytes, moving on only if both fit. A two-byte
        // name at offset 2 has length 02 00 00 00, its text at 6, and leaves the position at 8.
        // The sums are 64-bit, so a huge length cannot wrap past the check.
        auto field = [&](uint32_t max, const BYTE*& start, uint32_t& n) {
            if (at + 4 >= size) return false;
            n = U32(bytes + at);
            if (n > max || at + 4 + n >= size) return false;
            start = bytes + at + 4;
            at += 4 + (uint64_t)n;
            return true;
        };
        for (;;) {
            const BYTE *name, *url, *image;
            uint32_t nName, nUrl, nImage;
            // Names and URLs may take 255 bytes at most, images whatever the data can hold. A
            // record that does not fit ends the reading, keeps the items already added and still
            // returns 0.
            if (!field(255, name, nName) || !field(255, url, nUrl) ||
                !field(UINT32_MAX, image, nImage))
                break;
            Xe_ImageItem item;
            item.m_strID.Set(reinterpret_cast<const char*>(name), (int)nName, 0);
            item.m_strURL.Set(reinterpret_cast<const char*>(url), (int)nUrl, 0);
            item.m_bytes.Set(image, (LONG)nImage);
            // Kind 0 sends the bytes through the picture loader, while kind 1 below marks a packed
            // bitmap.
            item.m_nKind = 0;
            const int at2 = Add(&item);
            // Set does not copy m_strURL, so it is written to the stored item separately.
            if (Xe_ImageItem* stored = GetSafeItem(at2)) stored->m_strURL = item.m_strURL;
            if ((uint32_t)Count() >= count) break;
        }
        return 0;
    }

    // A compiled resource file: bitmap entries become packed bitmaps.
    m_bResourceForm = 1;
    uint64_t at = 0;
    while (at < size) {
        const uint64_t start = at;
        // Fewer than eight bytes left cannot hold the two size fields. Here and in the checks
        // below, malformed data ends the load as completed with -1, and entries read before it
        // stay in the list.
        if (start + 8 > size) {
            m_bCompleted = 1;
            return -1;
        }
        const uint32_t dataSize = U32(bytes + start);
        const uint32_t headerSize = U32(bytes + start + 4);
        const uint64_t headerEnd = start + headerSize;
        // The header must at least cover its own two size fields, and header and data must both
        // end within the input.
        if (headerSize < 8 || headerEnd > size || headerEnd + dataSize > size) {
            m_bCompleted = 1;
            return -1;
        }
        uint64_t p = start + 8;
        bool typeOrdinal = false, nameOrdinal = false;
        int type = 0, number = 0;
        Xe_WString typeName, name;
        if (!ReadResourceId(bytes, p, headerEnd, typeOrdinal, type, typeName) ||
            !ReadResourceId(bytes, p, headerEnd, nameOrdinal, number, name)) {
            m_bCompleted = 1;
            return -1;
        }
        // Resource type 2 is a bitmap; other entries, including those with a text type, are only
        // stepped over.
        if (typeOrdinal && type == 2) {
            Xe_ImageItem item;
            // A numbered resource gets its number as ID, a named one its name, so both can be
            // found through GetItemFromID.
            if (nameOrdinal)
                item.m_strID = number;
            else
                item.m_strID = name;
            item.m_bytes.Set(bytes + headerEnd, (LONG)dataSize);
            item.m_nKind = 1;
            Add(&item);
        }
        // Entries start on four-byte boundaries: a first entry with a 32-byte header and 5 data
        // bytes ends at 37, and the next one begins at 40.
        at = (headerEnd + dataSize + 3) & ~(uint64_t)3;
    }
    return 0;
}

// Returns 0 in every case; the outcome is found in the job's result, the list's error fields and
// the events fired.
LONG Xe_ImageItemList::SetStream(Xe_CommParam* job) {
    if (!job) return 0;
    Xe_WString url = job->m_strScheme;
    url += u"://";
    url += job->m_strAddress;
    if ((int)job->m_result != 0) {
        if (m_pContainer) m_pContainer->FireOnError(u"ImageManger", job->m_result);
        return 0;
    }
    const Xe_Buffer& answer = job->m_answer;
    const int length = answer.GetLength();
    const char* text = answer;
    // Picture data is neither empty nor XML, so such an answer is taken as the server's error
    // report and its code and message are looked for.
    bool serverError = answer.IsEmpty() || Xe_XmlDOM::IsXML_A(text, length);
    bool found = false;
    if (serverError) {
        int code = 0;
        Xe_WString message;
        found = Xe_CacheMng::GetWebListnerError(answer, code, message) != 0;
        if (found) {
            m_nErrorCode = code;
            m_strError = message;
        }
    } else {
        // An HTML page: a "<" five bytes before a ">" among the first ten bytes.
        for (int i = 5; i < 10 && i < length; ++i)
            if (text[i] == '>' && text[i - 5] == '<') serverError = true;
    }
    if (serverError) {
        // With no readable error in it, the answer itself becomes the error text and the code is
        // -1. This also covers the HTML case, such as "<html>" with its brackets at positions 0
        // and 5.
        if (!found) {
            m_nErrorCode = -1;
            job->m_result = -1;
            m_strError.Set(text, length, 0);
        }
        // Two messages go onto the result: first what the server said, then which URL was being
        // fetched.
        Xe_WString code = Xe_WString::FromInteger(m_nErrorCode);
        job->m_result.AddMsg(XE_MSG_SERVER_ERROR_ANSWER, "Xe_ImageItemList", __LINE__, (const WCHAR*)code,
                             (const WCHAR*)m_strError, (const WCHAR*)nullptr);
        job->m_result.AddMsg(XE_MSG_IMAGE_GET, "Xe_ImageItemList", __LINE__, (const WCHAR*)url,
                             (const WCHAR*)nullptr);
        return 0;
    }
    // A parse failure reaches the caller as -1 in the job's result; the list counts as completed
    // and the event is fired either way.
    job->m_result = SetStream(reinterpret_cast<const BYTE*>(text), length);
    m_bCompleted = 1;
    if (m_pContainer && m_pContainer->GetEventHandler())
        m_pContainer->GetEventHandler()->OnLoadCompleted(kPellImage, job->m_strRequestName, url);
    return 0;
}

LONG Xe_ImageItemList::SetDSList(Xe_CommParam*) {
    return 0;
}

LONG Xe_ImageItemList::SetNextData(Xe_CommParam*) {
    return 0;
}

LONG Xe_ImageItemList::OnLoadScript(Xe_CommParam* job) {
    return SetStream(job);
}

// The context is set even for a null container, but then nothing is requested. A request that
// cannot be started is reported at once through OnLoadFail.
void Xe_ImageItemList::LoadImageW(Xe_Container* container, const Xe_WString& url) {
    SetContext(container);
    if (!container) return;
    const LONG rc = container->AddScriptLoader(this, url, kPellImage, nullptr);
    if (rc != 0 && container->GetEventHandler())
        container->GetEventHandler()->OnLoadFail(kPellImage, url, Xe_Result((int)rc));
}

// ---- image lists of a group

int Xe_ImageListGroup::Add(Xe_ImageItemList* list, const Xe_WString& name) {
    // The group owns the lists passed in. On a duplicate name the new list is deleted and -1
    // returned, so the caller must not touch its pointer afterwards. A null list asks for an empty
    // one to be created.
    if (GetItem(name)) {
        delete list;
        return -1;
    }
    if (!list) list = new Xe_ImageItemList;
    list->SetContext(m_pContainer);
    list->m_strName = name;
    return Xe_PtrList::Add(list);
}

Xe_ImageItemList* Xe_ImageListGroup::GetItem(const Xe_WString& name) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_ImageItemList* list = GetItem(i);
        if (list && xe_stricmp2W(list->m_strName, name) == 0) return list;
    }
    return nullptr;
}

// A name the group does not know counts as completed, so nobody waits for a list that was never
// added.
int Xe_ImageListGroup::IsLoadCompletedData(const Xe_WString& name) const {
    Xe_ImageItemList* list = GetItem(name);
    return list && !list->m_bCompleted ? 0 : 1;
}

Xe_ImageItemList* Xe_ImageListGroup::GetNotLoadImageList(const Xe_WString& name) const {
    Xe_ImageItemList* list = GetItem(name);
    return list && !list->m_bCompleted ? list : nullptr;
}

// Deletes the lists before dropping the pointers to them. The container is forgotten too, so lists
// added later get a null context until it is set again.
void Xe_ImageListGroup::Clear() {
    m_pContainer = nullptr;
    for (int i = 0, n = Count(); i < n; ++i) delete GetItem(i);
    Xe_PtrList::Clear();
}

// ---- shared resources

int Xe_ImgResourceList::FindResourceW(const Xe_WString& url, Xe_Container* container) const {
    // An empty URL is refused up front, since it would otherwise match a group whose base URL
    // comes out empty.
    if (url.IsEmpty() || Count() == 0) return -1;
    for (int i = 0, n = Count(); i < n; ++i) {
        Xe_ImgResource* r = GetItem(i);
        if (r && xe_stricmpW(r->m_group.GetURL(container), url) == 0) return i;
    }
    return -1;
}

// The entries are owned here and deleted before the base class drops the pointers.
void Xe_ImgResourceList::Clear() {
    for (int i = 0, n = Count(); i < n; ++i) delete GetItem(i);
    Xe_PtrList::Clear();
}
