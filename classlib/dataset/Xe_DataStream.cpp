// Xe_DataStream: recognises a received stream by its first bytes, undoes
// compression and moves complete units (binary second-layout blocks and records,
// framed packets, XML up to a tag end, CSV up to a line end) to the parsed area.
#include "XeClassLib/Xe_DataStream.h"

#include <climits>
#include <cstring>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_ClassSettings.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "xeport/byteorder.h"

namespace {

bool IsBlank(BYTE c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only the data is folded to lower case, so word must be passed in lower case. Fewer bytes than
// word has count as no match: "CS" does not match "csv", "CSV:" does.
bool StartsNoCase(const BYTE* p, int64_t n, const char* word) {
    const int64_t k = (int64_t)std::strlen(word);
    if (n < k) return false;
    for (int64_t i = 0; i < k; ++i) {
        BYTE c = p[i];
        if (c >= 'A' && c <= 'Z') c = (BYTE)(c - 'A' + 'a');
        if (c != (BYTE)word[i]) return false;
    }
    return true;
}

// Offsets just past each line feed outside double quotes in p[0..n); a quote
// preceded by a backslash does not count unless that backslash has one before it.
template <class F> void ForEachLineEnd(const BYTE* p, int64_t n, F f) {
    // The quote state starts anew on each call, so p must begin outside a quoted field. A doubled
    // quote inside a field flips the state twice and leaves it unchanged.
    bool quoted = false;
    for (int64_t i = 0; i < n; ++i) {
        const BYTE c = p[i];
        if (c == '"') {
            // One backslash hides the quote after it; with two in front of it the quote counts.
            // The tests on i keep the look back inside the buffer.
            const bool escaped = i > 0 && p[i - 1] == '\\' && !(i > 1 && p[i - 2] == '\\');
            if (!escaped) quoted = !quoted;
        } else if (c == '\n' && !quoted) {
            f(i + 1);
        }
    }
}

// A second-layout block's whole size at p (marker, version, 2- or 4-byte length,
// body), or -1 when its first 8 bytes are not there yet.
int64_t BlockSize(const BYTE* p, int64_t n) {
    if (n < 8) return -1;
    // The top bit of the length field picks its width. 80 00 01 00 gives 8 + 256 = 264 bytes; 00
    // 10 gives 6 + 16 = 22.
    if (p[4] & 0x80) return 8 + (int64_t)(xeport::LoadBig32(p + 4) & 0x7FFFFFFFu);
    return 6 + (int64_t)xeport::LoadBig16(p + 4);
}

} // namespace

Xe_StreamInfo::~Xe_StreamInfo() = default;

// The object must have been created with new, and the caller may not touch it afterwards.
void Xe_StreamInfo::Delete() {
    delete this;
}

// Kind 0 means that the head has not been recognised yet, and it is what sends AppendRawdata and
// MakeStreamData into their detection branches.
Xe_DataStream::Xe_DataStream()
    : m_nKind(0), m_nReceived(0), m_nExpected(0), m_nTextCodePage(0), m_nDecompressing(0),
      m_nPhase(0), m_nDatasetsLeft(-1), m_nError(0), m_nCsvCalls(0), m_nConverted(0) {}

// Assigning a fresh object also resets the error, which otherwise makes AppendRawdata and
// EndRawdata refuse further input.
void Xe_DataStream::ClearAll() {
    *this = Xe_DataStream();
}

// The error sticks, and the input not yet parsed is dropped. m_binData, m_strText and m_nKind
// stay, so units completed earlier can still be read and cut from the same buffer as before.
int Xe_DataStream::Fail(int code) {
    m_nError = code;
    m_rawData.Empty();
    m_pending.Empty();
    m_nDecompressing = 0;
    m_nExpected = 0;
    return code;
}

// This is an explicit list, so a new binary kind has to be entered here. Kind 0, not yet
// recognised, is not binary.
int Xe_DataStream::IsBinary() const {
    switch (m_nKind) {
    case 16: case 17: case 18: case 19: case 33: case 34: case 35: case 48: case 112: return 1;
    default: return 0;
    }
}

int Xe_DataStream::IsText() const {
    return m_nKind == XE_STREAM_XML || m_nKind == XE_STREAM_CSV || m_nKind == XE_STREAM_TEXT;
}

// The unit depends on the kind: characters for text, bytes for the rest. Before a kind is known
// the binary buffer is the one measured.
int Xe_DataStream::GetDataSize() const {
    return IsText() ? m_strText.GetLength() : m_binData.GetLength();
}

// count is in the unit of GetDataSize, and the result is what remains. Zero or a negative count
// only reports the size.
int Xe_DataStream::CutData(int count) {
    if (count > 0) {
        if (IsText())
            m_strText.Delete(0, count);
        else
            m_binData.Delete(0, count);
    }
    return GetDataSize();
}

// Sets and returns m_nKind. 0 means the head is still ambiguous and its bytes stay in m_rawData
// for the next try. A previousKind of -2 says that nothing more will come, so even a short head
// gets a kind unless it is empty.
int Xe_DataStream::CheckDataType(int previousKind) {
    // Blanks in front of the stream do not count.
    int skip = 0;
    const BYTE* p = m_rawData.GetPtr(0);
    const int64_t n = m_rawData.GetLength();
    while (skip < n && IsBlank(p[skip])) ++skip;
    if (skip > 0) {
        m_rawData.Delete(0, skip);
        p = m_rawData.GetPtr(0);
    }
    const int64_t left = n - skip;
    // A short head may stay undecided only while further bytes can still settle it.
    const bool more = m_nError == 0 && previousKind != -2;
    m_nKind = 0;
    if (left < 2) {
        if (!more && left > 0) m_nKind = previousKind == XE_STREAM_COMPRESSED ? XE_STREAM_BIN : XE_STREAM_RAW;
        return m_nKind;
    }
    const BYTE a = p[0], b = p[1];
    // The compression marker is accepted in either byte order.
    if ((a == 0xFF && b == 0xAC) || (a == 0xAC && b == 0xFF)) return m_nKind = XE_STREAM_COMPRESSED;
    // The second byte is used as an offset: A1 gives XE_STREAM_FRAME_A0 + 1. The three frame kinds
    // must therefore stay consecutive.
    if (a == 0xFF && (b == 0xA0 || b == 0xA1 || b == 0xA2)) return m_nKind = XE_STREAM_FRAME_A0 + (b - 0xA0);
    if (a == 0xFE && b == 0x11) return m_nKind = XE_STREAM_FE11;
    // A byte-order mark in front of text is passed over.
    int bom = 0;
    if ((a == 0xFE && b == 0xFF) || (a == 0xFF && b == 0xFE)) bom = 2;
    if (a == 0xEF && b == 0xBB && left >= 3 && p[2] == 0xBF) bom = 3;
    // EF BB alone may be the start of a UTF-8 mark whose third byte has yet to arrive.
    if (a == 0xEF && b == 0xBB && left < 3 && more) return 0;
    const BYTE* t = p + bom;
    const int64_t tn = left - bom;
    if (tn >= 2 && t[0] == '<' && t[1] == '?') {
        // The mark is removed only once text is certain. In a raw stream the same bytes are data
        // and must stay.
        m_rawData.Delete(0, bom);
        return m_nKind = XE_STREAM_XML;
    }
    // The head itself is left in place, because MakeCsv reads the code page from that first line.
    if (StartsNoCase(t, tn, "csv")) {
        m_rawData.Delete(0, bom);
        return m_nKind = XE_STREAM_CSV;
    }
    // Until 9 bytes are there a text head or the second layout may still show.
    if (left < 9 && more) {
        // A lone "<" may become "<?", and "c" or "cs" may become "csv", so up to two bytes after
        // the mark keep the question open.
        const bool maybeText = (tn < 3 && (tn == 0 || t[0] == '<' || t[0] == 'c' || t[0] == 'C')) ||
                               (bom > 0 && tn < 3);
        // Below four bytes the marker at offset 2 cannot be seen yet. 00 02 FE 10 goes on waiting
        // for nine bytes, while 00 02 41 42 is settled as raw at once.
        if (maybeText || left < 4 || (p[2] == 0xFE && (p[3] == 0x10 || p[3] == 0x01))) return 0;
    }
    // The marker stands at offset 2 because a two-byte count, which MakeBin2 reads first, comes
    // before it.
    if (left > 8 && m_nPhase == 0 && p[2] == 0xFE && (p[3] == 0x10 || p[3] == 0x01)) {
        m_nPhase = XE_PHASE_START;
        return m_nKind = XE_STREAM_BIN2;
    }
    return m_nKind = previousKind == XE_STREAM_COMPRESSED ? XE_STREAM_BIN : XE_STREAM_RAW;
}

// Returns the amount newly moved to the parsed area, 0 while the input only waits, -1 for null or
// empty input, or the error code, which each later call returns again until the state is cleared.
int Xe_DataStream::AppendRawdata(const unsigned char* data, int length) {
    if (m_nError) return m_nError;
    if (!data || length <= 0) return -1;
    // The counter stops at INT_MAX instead of overflowing.
    m_nReceived = m_nReceived > INT_MAX - length ? INT_MAX : m_nReceived + length;
    // Until a kind is set each piece comes through here, since the head may be spread over several
    // calls and gathers in m_rawData.
    if (m_nKind == 0 && !m_nDecompressing) {
        // Leading blanks are dropped; a compressed head switches decoding on.
        if (m_rawData.GetLength() == 0)
            while (length > 0 && IsBlank(*data)) {
                ++data;
                --length;
            }
        if (length == 0) return 0;
        m_rawData.Append(data, length);
        // GetCompHeadSize is given a pointer without a length, so the two bytes must be there
        // beforehand.
        if (m_rawData.GetLength() < 2) return 0;
        if (Xe_Compress2::GetCompHeadSize(m_rawData.GetPtr(0)) > 0) {
            m_decoder.DecodeInit();
            m_nDecompressing = 1;
            // The bytes gathered so far are still compressed and move to m_pending. From here on
            // m_rawData holds decoded output only, which the detection then treats like plain
            // input.
            m_pending = m_rawData;
            m_rawData.Empty();
            data = nullptr;
        }
    } else if (m_nDecompressing) {
        m_pending.Append(data, length);
        data = nullptr;
    } else {
        m_rawData.Append(data, length);
    }
    if (m_nDecompressing && m_pending.GetLength() > 0) {
        // A gzip stream may go on with further members after one that ended.
        Xe_Buffer out;
        const LONG r = m_decoder.DecodeData(m_pending.GetPtr(0), m_pending.GetLength(), out);
        if (r < 0) {
            // State 1 means that no decode has succeeded yet. Once one has, a failure cannot be
            // explained by a short head and is final.
            if (m_nDecompressing != 1) return Fail(XE_DS_ERR_DECOMPRESS);
            // Only a first head that is not all there yet may be tried again with more.
            const BYTE* p = m_pending.GetPtr(0);
            const int64_t n = m_pending.GetLength();
            const bool gzip = p[0] == 0x1F;
            // A gzip head has at least 10 bytes, and testing that first keeps p[3] in range. The
            // flag bits 0x18 announce a file name or comment of no stated length, so such a head
            // may go on gathering up to 65536 bytes.
            const bool headShort = gzip ? (n < 10 || ((p[3] & 0x18) && n < 65536)) : n < 3;
            if (!headShort) return Fail(XE_DS_ERR_DECOMPRESS);
            return 0;
        }
        // A successful call has taken all the input; keeping it would feed the same bytes to the
        // decoder twice.
        m_pending.Empty();
        // 2: the compressed stream is complete so far; 3: it is under way.
        m_nDecompressing = r == 0 ? 2 : 3;
        if (out.GetLength() > 0) m_rawData.Append(out.GetPtr(0), out.GetLength());
        if (m_rawData.GetLength() == 0) return 0;
    }
    return MakeStreamData(1);
}

// Call this once after the last AppendRawdata. It releases what was held back in the hope of more:
// a short head, an XML tail without a closing bracket, a CSV line without a line feed.
int Xe_DataStream::EndRawdata() {
    if (m_nError) return m_nError;
    if (m_nDecompressing == 1 || m_nDecompressing == 3)
        return Fail(XE_DS_ERR_DECOMPRESS); // the stream stops short
    if (m_rawData.GetLength() == 0) return 0;
    // Streams of this kind were only gathered in m_rawData so far, because Decode here works on
    // the whole of them.
    if (m_nKind == XE_STREAM_COMPRESSED) {
        Xe_Compress c;
        Xe_Buffer out;
        if (c.Decode(m_rawData, out) < 0) return Fail(XE_DS_ERR_DECOMPRESS);
        m_rawData = out;
        // The decoded content has a head of its own and may turn out to be XML, CSV or a binary
        // layout.
        CheckDataType(-2);
        // -2 took the place of the previous kind in the call above, so CheckDataType could not
        // know that the data came out of compression.
        if (m_nKind == XE_STREAM_RAW) m_nKind = XE_STREAM_BIN;
        // Only one level of compression is undone; a result that is compressed again is refused.
        if (m_nKind == XE_STREAM_COMPRESSED) return Fail(XE_DS_ERR_DECOMPRESS);
    }
    return MakeStreamData(0);
}

// Loops because one piece of input may hold several packets. The result adds up everything moved,
// in decoded bytes or in characters; a nonzero more says that incomplete units should wait.
int Xe_DataStream::MakeStreamData(int more) {
    int total = 0;
    for (;;) {
        const bool framed = m_nKind >= XE_STREAM_FRAME_A0 && m_nKind <= XE_STREAM_FRAME_A2;
        // For framed streams an m_nExpected of 0 marks a packet boundary, where the head is
        // examined afresh. The next packet may thus be of another kind.
        if (m_nKind == 0 || (framed && m_nExpected == 0)) {
            if (m_rawData.GetLength() == 0) return total;
            // -1 stands for a packet whose length has not been read yet, as distinct from the
            // boundary value 0.
            m_nExpected = -1;
            CheckDataType(more ? 0 : -2);
            if (m_nKind == 0) return total;
            continue;
        }
        switch (m_nKind) {
        case XE_STREAM_BIN:
        case XE_STREAM_FE11:
        case XE_STREAM_RAW: {
            const LONG n = m_rawData.GetLength();
            m_binData.Append(m_rawData.GetPtr(0), n);
            m_rawData.Empty();
            return total + n;
        }
        case XE_STREAM_FRAME_A0:
        case XE_STREAM_FRAME_A1:
        case XE_STREAM_FRAME_A2: {
            const BYTE* p = m_rawData.GetPtr(0);
            const int64_t n = m_rawData.GetLength();
            if (m_nExpected < 0) {
                // The head is two marker bytes and a four-byte big-endian length. FF A0 00 00 00
                // 05 makes m_nExpected 5 + 6 = 11.
                if (n < 6) return total;
                const int64_t payload = xeport::LoadBig32(p + 2);
                // The declared length is checked before anything is gathered for it.
                if (payload > Xe_ClassSettings::Get().GetPacketLimit() || payload > INT_MAX - 6)
                    return Fail(XE_DS_ERR_PACKET);
                m_nExpected = (int)(payload + 6);
            }
            // m_nExpected is kept, so the next call goes straight to this test without reading the
            // length again.
            if (n < m_nExpected) return total;
            Xe_Buffer payload(p + 6, m_nExpected - 6);
            // Each packet can be compressed by itself, so the payload's own first bytes decide.
            // The total below counts its decoded size.
            if (payload.GetLength() >= 2 &&
                ((payload[0] == 0xFF && payload[1] == 0xAC) || (payload[0] == 0xAC && payload[1] == 0xFF))) {
                Xe_Compress c;
                Xe_Buffer out;
                if (c.Decode(payload, out) < 0) return Fail(XE_DS_ERR_DECOMPRESS);
                payload = out;
            }
            m_binData.Append(payload.GetPtr(0), payload.GetLength());
            total += payload.GetLength();
            m_rawData.Delete(0, m_nExpected);
            m_nExpected = 0;
            continue; // every complete packet is taken
        }
        case XE_STREAM_BIN2:
        case XE_STREAM_BIN2_PART: {
            const int r = MakeBin2();
            // An error code must not be added to the total, or the caller would take it for a
            // size.
            return r < 0 ? r : total + r;
        }
        case XE_STREAM_XML: return total + MakeXml(more);
        case XE_STREAM_CSV: return total + MakeCsv(more);
        default: return total; // compressed whole: decoded at the end
        }
    }
}

// A state machine whose phase and dataset count survive between calls. pos reads ahead while taken
// marks the end of the last complete unit, and only bytes up to taken are moved at the end; a unit
// cut off by the input stays in m_rawData.
int Xe_DataStream::MakeBin2() {
    m_nKind = XE_STREAM_BIN2_PART;
    const BYTE* p = m_rawData.GetPtr(0);
    const int64_t n = m_rawData.GetLength();
    const int64_t limit = Xe_ClassSettings::Get().GetPacketLimit();
    int64_t pos = 0, taken = 0;
    const auto need = [&](int64_t size) {
        m_nExpected = size > 0x7FFFFFFF ? 0x7FFFFFFF : (int)size;
    };
    bool broken = false;
    for (bool go = true; go;) {
        const int64_t avail = n - pos;
        switch (m_nPhase) {
        case XE_PHASE_START:
            if (avail < 6) {
                need(6);
                go = false;
                break;
            }
            // One is taken off the stored count: 00 03 leaves 2 datasets to read.
            m_nDatasetsLeft = (int)xeport::LoadBig16(p + pos) - 1;
            // taken is left behind on purpose, so the count travels together with the first block.
            pos += 2;
            m_nPhase = XE_PHASE_NEXT;
            break;
        case XE_PHASE_NEXT: {
            if (avail < 2) {
                need(2);
                go = false;
                break;
            }
            const unsigned marker = xeport::LoadBig16(p + pos);
            if (marker == 0xFE10)
                m_nPhase = XE_PHASE_VARLIST;
            else if (marker == 0xFE01)
                m_nPhase = XE_PHASE_HEAD;
            else {
                // Any other marker ends the layout, and its bytes stay in m_rawData.
                m_nPhase = XE_PHASE_END;
                m_nExpected = 0;
            }
            break;
        }
        case XE_PHASE_VARLIST:
        case XE_PHASE_HEAD: {
            if (m_nPhase == XE_PHASE_HEAD && m_nDatasetsLeft <= 0) {
                go = false;
                break;
            }
            const int64_t size = BlockSize(p + pos, avail);
            // Checked before waiting, so an oversized length is refused at once instead of
            // gathering input for it. A size of -1, not yet known, passes and is handled below.
            if (size > limit) {
                broken = true;
                go = false;
                break;
            }
            if (size < 0 || avail < size) {
                need(size < 0 ? 8 : size);
                if (m_nPhase == XE_PHASE_VARLIST) {
                    // The dataCount goes on only together with the whole variable block.
                    m_nPhase = XE_PHASE_START;
                    pos = taken;
                }
                go = false;
                break;
            }
            pos += size;
            taken = pos;
            if (m_nPhase == XE_PHASE_VARLIST)
                m_nPhase = m_nDatasetsLeft > 0 ? XE_PHASE_NEXT : XE_PHASE_END;
            else
                m_nPhase = XE_PHASE_DATA;
            break;
        }
        case XE_PHASE_DATA: {
            if (avail < 2 || ((p[pos] & 0x80) && avail < 4)) {
                need(avail < 2 ? 2 : 4);
                go = false;
                break;
            }
            int64_t size;
            bool end = false;
            if (p[pos] & 0x80) {
                // 80 00 00 10 gives 4 + 16 = 20 bytes; in the short form 00 10 gives 2 + 16 = 18.
                size = 4 + (int64_t)(xeport::LoadBig32(p + pos) & 0x7FFFFFFFu);
            } else {
                size = 2 + (int64_t)xeport::LoadBig16(p + pos);
                // A length of zero is no record but the end mark of the dataset, and it takes four
                // bytes in all.
                if (size == 2) {
                    size = 4;
                    end = true;
                }
            }
            if (size > limit) {
                broken = true;
                go = false;
                break;
            }
            if (avail < size) {
                need(size);
                go = false;
                break;
            }
            pos += size;
            taken = pos;
            if (end) {
                --m_nDatasetsLeft;
                m_nPhase = m_nDatasetsLeft > 0 ? XE_PHASE_NEXT : XE_PHASE_END;
            }
            break;
        }
        default: // XE_PHASE_END
            // MakeStreamData has no case for this kind, so whatever arrives later stays unparsed.
            m_nKind = XE_STREAM_BIN2_END;
            m_nExpected = 0;
            go = false;
            break;
        }
    }
    if (taken > 0) {
        m_binData.Append(p, (LONG)taken);
        m_rawData.Delete(0, (LONG)taken);
    }
    if (m_nPhase == XE_PHASE_END) m_nKind = XE_STREAM_BIN2_END;
    if (broken) {
        // Units completed before the bad one have been moved already, so their size is reported
        // first. The error then shows at the next call through m_nError.
        const int moved = (int)taken;
        Fail(XE_DS_ERR_PACKET);
        return moved > 0 ? moved : XE_DS_ERR_PACKET;
    }
    return (int)taken;
}

// While more may come, the cut is after the last closing bracket: of "<a><b" three bytes are taken
// and "<b" waits.
int Xe_DataStream::MakeXml(int more) {
    const BYTE* p = m_rawData.GetPtr(0);
    const int n = m_rawData.GetLength();
    if (n == 0) return 0;
    int cut = n;
    if (more) {
        cut = 0;
        for (int i = n - 1; i >= 0; --i)
            if (p[i] == '>') {
                cut = i + 1;
                break;
            }
        if (cut == 0) return 0;
    }
    // Found once and kept, since later pieces carry no declaration. An unknown or absent name
    // falls back to the locale's code page.
    if (m_nTextCodePage == 0) {
        // The declaration's encoding, once the declaration is all there.
        Xe_AString name;
        if (Xe_SAXIterator::GetCharSet_A(reinterpret_cast<const char*>(p), cut, name))
            m_nTextCodePage = xe_findcodepageA(name);
        if (m_nTextCodePage == 0) m_nTextCodePage = XeGetLocaleCP();
    }
    Xe_WString text;
    text.Set(reinterpret_cast<const char*>(p), cut, m_nTextCodePage);
    m_strText += text;
    m_rawData.Delete(0, cut);
    return text.GetLength();
}

int Xe_DataStream::MakeCsv(int more) {
    const BYTE* p = m_rawData.GetPtr(0);
    int64_t n = m_rawData.GetLength();
    if (n == 0) return 0;
    if (m_nCsvCalls == 0) {
        // The first line names the code page and is never handed on.
        int64_t lineEnd = -1;
        for (int64_t i = 0; i < n; ++i)
            if (p[i] == '\n') {
                lineEnd = i;
                break;
            }
        // The first line must be whole, or a code page name cut in two would be looked up.
        if (lineEnd < 0 && more) return 0;
        const int64_t end = lineEnd < 0 ? n : lineEnd;
        int64_t nameEnd = end;
        if (nameEnd > 0 && p[nameEnd - 1] == '\r') --nameEnd;
        unsigned cp = 0;
        // In "csv:utf-8:x" the name runs from offset 4 to the next colon, which gives "utf-8".
        // Without a second colon it runs to the end of the line, less a carriage return.
        if (nameEnd > 3 && p[3] == ':') {
            int64_t stop = 4;
            while (stop < nameEnd && p[stop] != ':') ++stop;
            if (stop > 4) {
                const Xe_AString name(reinterpret_cast<const char*>(p + 4), (int)(stop - 4));
                cp = xe_findcodepageA(name);
            }
        }
        m_nTextCodePage = cp ? cp : XeGetLocaleCP();
        m_rawData.Delete(0, (LONG)(lineEnd < 0 ? n : lineEnd + 1));
        p = m_rawData.GetPtr(0);
        n = m_rawData.GetLength();
    }
    // Counted even when nothing follows the first line, so the next call does not take a data line
    // for it.
    ++m_nCsvCalls;
    if (n == 0) return 0;
    int64_t cut = n;
    if (more) {
        // The last line end; a "dataset" line that ends there waits for its head line.
        int64_t last = 0, before = 0, beforeThat = -1;
        ForEachLineEnd(p, n, [&](int64_t at) {
            beforeThat = before;
            before = last;
            last = at;
        });
        cut = last;
        if (last > 0) {
            const int64_t lineStart = before;
            const bool previousEmpty = beforeThat >= 0 && before > 0 &&
                                       (before - beforeThat <= 1 || (before - beforeThat == 2 && p[beforeThat] == '\r'));
            // Covers a dataset line that is the second line of the very first text, with no empty
            // line in between.
            const bool firstDataset = m_nConverted == 0 && before > 0 && beforeThat == 0;
            // A dataset line held back by an earlier call now opens the buffer. It waits again,
            // with cut 0, until a further line end arrives.
            const bool atStart = before == 0;
            if (StartsNoCase(p + lineStart, last - lineStart, "dataset") &&
                (previousEmpty || firstDataset || atStart))
                cut = lineStart;
        }
        if (cut == 0) return 0;
    }
    Xe_WString text;
    text.Set(reinterpret_cast<const char*>(p), (int)cut, m_nTextCodePage);
    m_strText += text;
    // Once text has been converted, the rule for the first dataset above no longer applies.
    m_nConverted += text.GetLength();
    m_rawData.Delete(0, (LONG)cut);
    return text.GetLength();
}
