# Writes the source of the build's trusted firmware key from a PEM public key file.
#   cmake -DPEM=file -DTEST_KEY=file-or-empty -DOUT=file -P EmbedKey.cmake
file(READ "${PEM}" pem)
string(STRIP "${pem}" pem)
if(NOT pem MATCHES "^-----BEGIN PUBLIC KEY-----\n[A-Za-z0-9+/=\n]+\n-----END PUBLIC KEY-----$")
  message(FATAL_ERROR "${PEM} is not a PEM public key (-----BEGIN PUBLIC KEY-----)")
endif()
file(WRITE "${OUT}.new" "// Generated from ${PEM}; do not edit.
#include \"BuildFirmwareKey.h\"

namespace telvari::update {

const char* buildFirmwareKeyPem() {
    return R\"(${pem}
)\";
}

std::filesystem::path buildTestKeyFile() {
    return \"${TEST_KEY}\";
}

} // namespace telvari::update
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
