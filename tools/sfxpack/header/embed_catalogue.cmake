# Writes OUTPUT, a C++ file holding the bytes of the catalogue file INPUT as DefaultCatalogueText
# (default_catalogue.h). Run as: cmake -DINPUT=... -DOUTPUT=... -P embed_catalogue.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT}.new
"// Made from ${name} at build time.
#include \"header/default_catalogue.h\"

const unsigned char DefaultCatalogueText[] = {
  ${bytes}
};
const std::size_t DefaultCatalogueTextSize = sizeof DefaultCatalogueText;
")
file(RENAME ${OUTPUT}.new ${OUTPUT})
