/*
 * Defines the library's shared pools, null objects, empty strings and container registry, pairing
 * each with a mark that reports its lifetime to the probe. Dynamic initialisation within one unit
 * follows the order of definition, so the sequence of lines below is itself the logic: moving a
 * definition changes what its constructor and destructor can rely on. A static may use those above
 * it both while it is built and while it is destroyed, but none of those below. A mark has to stay
 * directly after its static, or its two reports no longer bracket that static's life.
 */
#include "classlib/system/Xe_ClassStatics.h"
#include "XeBaseLib/Xe_StaticMark.h"

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Config.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XeClassLib/Xe_MessageList.h"
#include "classlib/values/Xe_MessageStatics.h"
#include "classlib/values/Xe_MsgCatalogue.h"
#include "classlib/values/Xe_NamedStrStatics.h"
#include "classlib/values/Xe_ObjectRegistry.h"
#include "XeClassLib/Xe_Record.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeClassLib/Xe_XmlDOM.h"

// Start-up order; shutdown runs it backwards. Each static is followed by its mark;
// later statics join at their place in this order:
//   log entries, the catalogue accessor, code pairs and their empty pair and string,
//   messages, the message-list pool, named strings and their empty string, named
//   string lists, the null variant, variants, the container registry and its lock,
//   domain elements and their lists, document elements and their lists, the null
//   column, columns, the null dataset, datasets, the null record, records,
//   variables, configuration sections.

namespace {

// The marks of this library's statics, seen by its probe.
struct Mark : Xe_StaticMark {
    // The probe is a weak symbol, so its address is null unless some program defines it. The
    // object address is passed on for identification next to the name.
    Mark(const char* name, const void* object) : Xe_StaticMark(XeClassStaticsProbe, name, object) {}
};

} // namespace

// The mark gets the address of the handler's m_pool, not of the handler itself, as do the marks of
// the other handlers below. A probe that matches addresses has to compare with the pool.
Xe_LogMsgHandler Xe_LogMsg::_Xe_LogMsgHandler;
static Mark g_markLogMsgHandler("Xe_LogMsg::_Xe_LogMsgHandler",
                                &Xe_LogMsg::_Xe_LogMsgHandler.m_pool);

Xe_ErrorMsg xe_class::g_errorMsg;
static Mark g_markErrorMsg("catalogue accessor", &xe_class::g_errorMsg);

Xe_CodeStrHandler Xe_CodeStr::_XeCodeStrHandler;
static Mark g_markCodeStrHandler("Xe_CodeStr::_XeCodeStrHandler",
                                 &Xe_CodeStr::_XeCodeStrHandler.m_pool);

// A const at namespace scope is local to its unit by default. The qualified name requires an
// earlier extern declaration in the namespace, and that is what lets other units share this
// object; the same goes for the const strings below.
const Xe_CodeStr xe_class::g_emptyCodeStr;
static Mark g_markEmptyCodeStr("empty code pair", &xe_class::g_emptyCodeStr);

const Xe_WString xe_class::g_emptyCodeText;
static Mark g_markEmptyCodeText("empty code text", &xe_class::g_emptyCodeText);

Xe_MessageHandler Xe_Message::_XeMessageHandler;
static Mark g_markMessageHandler("Xe_Message::_XeMessageHandler",
                                 &Xe_Message::_XeMessageHandler.m_pool);

// The element size comes from Xe_MessageList, although the pool is labelled Xe_Result; a change to
// that class's layout changes the pool with it.
Xe_ObjBufPool xe_class::g_resultPool("Xe_Result", sizeof(Xe_MessageList), 32);
static Mark g_markResultPool("message-list pool", &xe_class::g_resultPool);

Xe_NamedStrHandler Xe_NamedStr::_XeNamedStrHandler;
static Mark g_markNamedStrHandler("Xe_NamedStr::_XeNamedStrHandler",
                                  &Xe_NamedStr::_XeNamedStrHandler.m_pool);

const Xe_WString xe_class::g_emptyNamedText;
static Mark g_markEmptyNamedText("empty named text", &xe_class::g_emptyNamedText);

Xe_NamedStrListHandler Xe_NamedStrList::_XeNamedStrListHandler;
static Mark g_markNamedStrListHandler("Xe_NamedStrList::_XeNamedStrListHandler",
                                      &Xe_NamedStrList::_XeNamedStrListHandler.m_pool);

// Built before its own handler and destroyed after it, so neither its constructor nor its
// destructor can count on that handler's pool. The null column, null dataset and null record stand
// in the same relation to theirs.
Xe_Variant Xe_Variant::_XeNullVariant;
static Mark g_markNullVariant("Xe_Variant::_XeNullVariant", &Xe_Variant::_XeNullVariant);

Xe_VariantHandler Xe_Variant::_XeVariantHandler;
static Mark g_markVariantHandler("Xe_Variant::_XeVariantHandler",
                                 &Xe_Variant::_XeVariantHandler.m_pool);

Xe_PtrList xe_class::g_containerRegistry;
static Mark g_markContainerRegistry("container registry", &xe_class::g_containerRegistry);

// Built after the registry and so destroyed before it: the registry's own destructor can no longer
// take this lock.
Xe_ThreadMutex xe_class::g_containerLock;
static Mark g_markContainerLock("container registry lock", &xe_class::g_containerLock);

Xe_DomainElemHandler Xe_DomainElement::_XeDomainElemHandler;
static Mark g_markDomainElemHandler("Xe_DomainElement::_XeDomainElemHandler",
                                    &Xe_DomainElement::_XeDomainElemHandler.m_pool);

// Lists come after their elements, so at shutdown the list handler goes while the element handler
// still exists. The document elements and their lists repeat this order.
Xe_DomainElemListHandler Xe_DomainElemList::_XeDomainElemListHandler;
static Mark g_markDomainElemListHandler("Xe_DomainElemList::_XeDomainElemListHandler",
                                        &Xe_DomainElemList::_XeDomainElemListHandler.m_pool);

Xe_DOMElemHandler Xe_DOMElement::_XeDOMElemHandler;
static Mark g_markDOMElemHandler("Xe_DOMElement::_XeDOMElemHandler",
                                 &Xe_DOMElement::_XeDOMElemHandler.m_pool);

Xe_DOMElemListHandler Xe_DOMElemList::_XeDOMElemListHandler;
static Mark g_markDOMElemListHandler("Xe_DOMElemList::_XeDOMElemListHandler",
                                     &Xe_DOMElemList::_XeDOMElemListHandler.m_pool);

Xe_ColInfo Xe_ColInfo::_XeNullColInfo;
static Mark g_markNullColInfo("Xe_ColInfo::_XeNullColInfo", &Xe_ColInfo::_XeNullColInfo);

Xe_ColInfoHandler Xe_ColInfo::_XeColInfoHandler;
static Mark g_markColInfoHandler("Xe_ColInfo::_XeColInfoHandler",
                                 &Xe_ColInfo::_XeColInfoHandler.m_pool);

Xe_Dataset Xe_Dataset::_XeNullDataset;
static Mark g_markNullDataset("Xe_Dataset::_XeNullDataset", &Xe_Dataset::_XeNullDataset);

Xe_DatasetHandler Xe_Dataset::_XeDatasetHandler;
static Mark g_markDatasetHandler("Xe_Dataset::_XeDatasetHandler",
                                 &Xe_Dataset::_XeDatasetHandler.m_pool);

Xe_Record Xe_Record::_XeNullRecord;
static Mark g_markNullRecord("Xe_Record::_XeNullRecord", &Xe_Record::_XeNullRecord);

Xe_RecordHandler Xe_Record::_XeRecordHandler;
static Mark g_markRecordHandler("Xe_Record::_XeRecordHandler", &Xe_Record::_XeRecordHandler.m_pool);

// A variable holds a variant in m_varValue, so this handler has to be built after the variant
// handler and be gone before it.
Xe_VariableHandler Xe_Variable::_XeVariableHandler;
static Mark g_markVariableHandler("Xe_Variable::_XeVariableHandler",
                                  &Xe_Variable::_XeVariableHandler.m_pool);

// Built last, so it is the first to be destroyed, with the other statics here still alive.
Xe_ConfigSectionHandler Xe_ConfigSection::_Xe_ConfigSectionHandler;
static Mark g_markConfigSectionHandler("Xe_ConfigSection::_Xe_ConfigSectionHandler",
                                       &Xe_ConfigSection::_Xe_ConfigSectionHandler.m_pool);
