#include "BuildFirmwareKey.h"

#include <cstdio>
#include <cstdlib>

namespace telvari::update {

PublicKey buildFirmwareKey() {
    static const PublicKey key = [] {
        PublicKey k{};
        // The build checked the key with firmware-sign before embedding it.
        if (const Status s = publicKeyFromPem(buildFirmwareKeyPem(), k); !s) {
            std::fprintf(stderr, "the build's firmware key is unusable: %s\n", s.error().c_str());
            std::abort();
        }
        return k;
    }();
    return key;
}

} // namespace telvari::update
