// ICU's common library is not linked into the application library: nothing before the first
// frame (nor for a while after it) reads a Bible or study text, and opening ICU with its data
// library cost the start its loading and binding. The few C functions the Bible's and the
// study's texts call are defined here and bind to ICU's on the first call, from any thread.
// ICU's headers rename every function with its version (u_strToLower is u_strToLower_72), so
// the names looked up are the renamed ones.
#include <diro_engine/lazy_library.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace {
constexpr char kIcuLibrary[] = DIRO_ICU_LIBRARY;
}  // namespace

#define DIRO_ICU_NAME_TEXT(name) #name
#define DIRO_ICU_NAME(name) DIRO_ICU_NAME_TEXT(name)
#define DIRO_ICU_ENTRY(result, name, parameters, arguments)                                          \
  extern "C" result name parameters {                                                                \
    static const auto real =                                                                         \
        reinterpret_cast<decltype(&name)>(diro::engine::lazyLibrary<kIcuLibrary>().require(DIRO_ICU_NAME(name))); \
    return real arguments;                                                                           \
  }

DIRO_ICU_ENTRY(UBool, u_hasBinaryProperty, (UChar32 c, UProperty which), (c, which))
DIRO_ICU_ENTRY(int8_t, u_charType, (UChar32 c), (c))
DIRO_ICU_ENTRY(UChar32, utf8_prevCharSafeBody, (const uint8_t* s, int32_t start, int32_t* pi, UChar32 c, UBool strict),
               (s, start, pi, c, strict))
DIRO_ICU_ENTRY(UChar*, u_strFromUTF8WithSub,
               (UChar * dest, int32_t destCapacity, int32_t* pDestLength, const char* src, int32_t srcLength,
                UChar32 subchar, int32_t* pNumSubstitutions, UErrorCode* pErrorCode),
               (dest, destCapacity, pDestLength, src, srcLength, subchar, pNumSubstitutions, pErrorCode))
DIRO_ICU_ENTRY(char*, u_strToUTF8WithSub,
               (char* dest, int32_t destCapacity, int32_t* pDestLength, const UChar* src, int32_t srcLength,
                UChar32 subchar, int32_t* pNumSubstitutions, UErrorCode* pErrorCode),
               (dest, destCapacity, pDestLength, src, srcLength, subchar, pNumSubstitutions, pErrorCode))
DIRO_ICU_ENTRY(int32_t, u_strToLower,
               (UChar * dest, int32_t destCapacity, const UChar* src, int32_t srcLength, const char* locale,
                UErrorCode* pErrorCode),
               (dest, destCapacity, src, srcLength, locale, pErrorCode))
