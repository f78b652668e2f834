// The updater's parts without sockets: its parameter file, the firmware file, the boot
// protocol, and the updater against the simulated converter over a link that loses on demand.
#include "../core/TempDir.h"
#include "BootSender.h"
#include "LoopbackParameters.h"
#include "SimulatedConverter.h"
#include "image/BankCompiler.h"
#include "update/FirmwareFile.h"
#include "update/FirmwareSignature.h"
#include "update/Updater.h"
#include "update/UpdaterJob.h"
#include "update/UpdaterParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <regex>

using namespace telvari;
using namespace telvari::update;

namespace {

// The span points into the string's own buffer and owns nothing, so the string must outlive it.
// Passing a literal makes a temporary string that lives to the end of the full expression, which
// is why the calls here use the result inside one statement and do not store it.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The two codes land in different places of the file: the job is later expected to hold CODE-MSTP
// as its protection, while CODE-OTHER is the entry that the fault table finds in the Protections
// list. The simulated converter is configured with both, so a session can be opened with either.
UpdaterParameters someParameters(const TempDir& dir, int option, bool readBack) {
    return loopbackParameters(dir, option, readBack, "CODE-MSTP", "CODE-OTHER");
}

// ---- The parameter file, as the update dialog writes it, read by the updater ----

TEST(UpdaterJobFile, ReadsWhatTheDialogWrites) {
    // One directory serves all three rounds, and each round writes the parameter file anew under
    // the same name before it is read back.
    TempDir dir;
    const struct {
        int option;
        bool readBack;
        const char* banks; // bank types in order
    } cases[] = {
        {FirmwareAndConfiguration, true, "12"}, {FirmwareOnly, false, "1"}, {ConfigurationOnly, true, "2"}};
    for (const auto& c : cases) {
        UpdaterParameters p = someParameters(dir, c.option, c.readBack);
        p.typeDev = 1;
        // The ports differ from each other and from the 10000 expected as application port, so a
        // reader that mixed up two port fields would fail the checks below.
        p.bootPort = 41000;
        p.bootPortSec = 41001;
        ASSERT_TRUE(writeParameterFile(dir / kParameterFileName, p));
        UpdaterJob job;
        const Status s = readUpdaterJob(dir / kParameterFileName, job);
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(job.title, "Tarvix - KV41508 Ethernet Update");
        EXPECT_EQ(formatIpv4(job.device), "127.0.0.1");
        EXPECT_EQ(job.protection, "CODE-MSTP");
        EXPECT_EQ(job.protectionAddress, 0x78000u);
        EXPECT_EQ(job.applicationPort, 10000);
        // This has to stop the test on a mismatch, since the loop below uses the operation index
        // to pick a character of the banks string. For option "12" the length is 2, so two
        // operations are expected, in that order.
        ASSERT_EQ(job.operations.size(), std::strlen(c.banks));
        for (std::size_t i = 0; i < job.operations.size(); ++i) {
            const JobOperation& op = job.operations[i];
            const bool firmware = c.banks[i] == '1';
            EXPECT_EQ(op.bankType, firmware ? kBankFirmware : kBankConfiguration);
            EXPECT_EQ(op.startAddress, firmware ? 0x8000u : 0x66000u);
            EXPECT_EQ(op.file,
                      firmware ? p.masterFolder / kFirmwareFileName : p.projectFolder / "bin" / "bank.bin");
            EXPECT_EQ(op.writeCss, firmware);
            EXPECT_EQ(op.addressCss, firmware ? 0x78100u : 0x50100u);
            EXPECT_EQ(op.commandCss, 0x0B);
            // The application is started by whichever operation comes last. With both banks the
            // firmware operation leaves it stopped and the configuration operation starts it; with
            // firmware alone no later operation follows, so the firmware operation has to do it.
            EXPECT_EQ(op.goToAppAfter, !firmware || c.option == FirmwareOnly);
            EXPECT_EQ(op.readBack, c.readBack);
            EXPECT_FALSE(op.erase);
            EXPECT_EQ(formatIpv4(op.address), "127.0.0.1"); // Ope_IP_Address is empty
            EXPECT_EQ(op.port, 41000);
            EXPECT_EQ(op.portSec, 41001);
        }
    }
}

TEST(UpdaterJobFile, EveryFaultIsNamed) {
    TempDir dir;
    // Both operations are written, so a fault can be planted in either and the message can be
    // checked for the right operation number. The protection area, both start addresses and the
    // port 2008 that the patterns look for all come from this one good file.
    ASSERT_TRUE(writeParameterFile(dir / "good.xml", someParameters(dir, FirmwareAndConfiguration, true)));
    const std::string good = readBytes(dir / "good.xml");
    const struct {
        const char* what;
        const char* pattern;
        const char* replacement;
        const char* message;
    } cases[] = {
        {"not well-formed", "</Ethernet_Update>", "", "not well-formed"},
        {"other root", "^<Ethernet_Update>(.*)</Ethernet_Update>$", "<Other>$1</Other>",
         "root element is not Ethernet_Update"},
        {"address is a name", "<IP_Address_Dev>127.0.0.1<", "<IP_Address_Dev>converter.example<",
         "IP_Address_Dev \"converter.example\" is not an IPv4 address"},
        {"address missing", "<IP_Address_Dev>127.0.0.1</IP_Address_Dev>", "", "IP_Address_Dev is missing"},
        {"port too large", "<Ope_Port>2008<", "<Ope_Port>70000<",
         "Operation 1: Ope_Port \"70000\" is not a number"},
        {"hex address broken", "<Ope_Start_Address>0x66000<", "<Ope_Start_Address>0x66G00<",
         "Operation 2: Ope_Start_Address"},
        {"flag neither 0 nor 1", "<Ope_Read_Back>1<", "<Ope_Read_Back>yes<",
         "Ope_Read_Back \"yes\" is neither 0 nor 1"},
        {"unknown bank", "<Ope_Bank_Type>2<", "<Ope_Bank_Type>3<", "Operation 2: Ope_Bank_Type \"3\""},
        {"boot loader entry asked", "<Ope_GoToBoot_Before>0<", "<Ope_GoToBoot_Before>1<", "is not supported"},
        {"no protection", "<Protections><Protection>CODE-OTHER</Protection></Protections>", "<Protections/>",
         "Protections holds no Protection"},
        {"no operation", "<Operations>.*</Operations>", "<Operations/>", "Operations holds no Operation"},
        {"file name empty", "<Ope_FileName>[^<]*</Ope_FileName>", "<Ope_FileName/>", "Ope_FileName is empty"},
        // Addresses no single converter answers from, and an operation aimed elsewhere.
        {"unspecified address", "<IP_Address_Dev>127.0.0.1<", "<IP_Address_Dev>0.0.0.0<",
         "IP_Address_Dev \"0.0.0.0\" is not the address of one device"},
        {"broadcast address", "<IP_Address_Dev>127.0.0.1<", "<IP_Address_Dev>255.255.255.255<",
         "not the address of one device"},
        {"multicast address", "<IP_Address_Dev>127.0.0.1<", "<IP_Address_Dev>239.1.2.3<",
         "not the address of one device"},
        {"operation to another host", "<Ope_IP_Address/>", "<Ope_IP_Address>127.0.0.2</Ope_IP_Address>",
         "Operation 1: Ope_IP_Address \"127.0.0.2\" differs from IP_Address_Dev \"127.0.0.1\""},
        {"start outside the bank", "<Ope_Start_Address>0x66000<", "<Ope_Start_Address>0x0<",
         "Operation 2: Ope_Start_Address 0x0 lies outside bank type 2 (0x66000 to 0x77FFF)"},
        {"firmware over the protection area", "<Ope_Start_Address>0x8000<", "<Ope_Start_Address>0x78000<",
         "Operation 1: Ope_Start_Address 0x78000 lies outside bank type 1"},
        {"empty record command", "<Ope_Command_CSS>0x0B<", "<Ope_Command_CSS>0xFF<", "Ope_Command_CSS"},
    };
    for (const auto& c : cases) {
        // Only the first match is replaced. A tag that occurs in both operations, such as
        // Ope_Port, is therefore spoilt in the first, and the message must say "Operation 1"; the
        // pattern with 0x66000 hits the second. The dot of this regex grammar matches no line
        // break, so patterns with ".*" need the element to stand on one line.
        const std::string bad = std::regex_replace(good, std::regex(c.pattern), c.replacement,
                                                   std::regex_constants::format_first_only);
        // Guards the table itself: if a pattern no longer matches what the writer produces, the
        // text stays unchanged and the case would go on with a perfectly good file.
        ASSERT_NE(bad, good) << c.what;
        writeBytes(dir / "bad.xml", bad);
        UpdaterJob job;
        const Status s = readUpdaterJob(dir / "bad.xml", job);
        // Stops here on an unexpected success, because the next checks read the error text. That
        // text must name both the fault and the file it was found in.
        ASSERT_FALSE(s) << c.what;
        EXPECT_NE(s.error().find(c.message), std::string::npos) << c.what << ": " << s.error();
        EXPECT_NE(s.error().find("bad.xml"), std::string::npos) << c.what << ": " << s.error();
    }
    // A file that cannot be opened is reported through the same Status, again with its name, and
    // not as an empty job.
    UpdaterJob job;
    const Status missing = readUpdaterJob(dir / "missing.xml", job);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("missing.xml"), std::string::npos) << missing.error();
}

// ---- Firmware file and protocol ----

// The maker's key, and another one, made once for the run: no private key lies in the tree.
const SigningKey& makerKey() {
    // The static is filled on the first call and kept for the rest of the process, so files signed
    // in one test and public keys handed out in another belong together. EXPECT is used inside the
    // lambda because ASSERT would need a function returning void.
    static const SigningKey key = [] {
        SigningKey k;
        EXPECT_TRUE(SigningKey::generate(k));
        return k;
    }();
    return key;
}
const SigningKey& otherKey() {
    // A second, independent pair. Files signed with it are well formed in every other respect, so
    // a refusal can come only from the key.
    static const SigningKey key = [] {
        SigningKey k;
        EXPECT_TRUE(SigningKey::generate(k));
        return k;
    }();
    return key;
}
FirmwareTrust trust(bool allowDowngrade = false) {
    return {makerKey().publicKey(), allowDowngrade};
}

// Puts back the checksums a change broke, as someone who tampers with a file would.
void mendChecksums(std::vector<std::uint8_t>& file) {
    // Stores a 32-bit value least significant byte first, whatever the byte order of the host:
    // 0x11223344 becomes 44 33 22 11 from offset `at` on.
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // The order of these two lines matters. The CRC of the code is stored at offset 16, inside the
    // first 24 bytes, and the header's CRC at offset 24 covers exactly those 24. Stored the other
    // way round, the header's CRC would be stale as soon as the code's CRC changed.
    put(16, boot::crc32(std::span(file).subspan(kFirmwareHeaderSize)));
    put(24, boot::crc32(std::span(file).first(24)));
}

// A firmware file of the old format 1: a 24-byte header, no version, no signature.
std::vector<std::uint8_t> format1File(std::uint32_t loadAddress, std::span<const std::uint8_t> code) {
    // These fields add up to 20 bytes: 4 of magic, 2 and 2 for format and header size, then 4 each
    // for load address, code length and code CRC. The header CRC appended below brings the total
    // to the 24 that the size field announces.
    const auto head = boot::Writer()
                          .bytes(bytesOf("TVFW"))
                          .u16(1)
                          .u16(24)
                          .u32(loadAddress)
                          .u32(static_cast<std::uint32_t>(code.size()))
                          .u32(boot::crc32(code))
                          .take();
    // The header CRC is taken over the 20 bytes built above and placed between them and the code,
    // so it covers the code only through the code CRC contained in those bytes.
    return boot::Writer().bytes(head).u32(boot::crc32(head)).bytes(code).take();
}

TEST(FirmwareFile, OnlyTheMakersUnchangedFileIsLoaded) {
    TempDir dir;
    std::vector<std::uint8_t> code(3000);
    for (std::size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<std::uint8_t>(i * 13);
    // The address 0x8000, the 3000 code bytes and version 7 are the values that the checks and
    // messages below repeat.
    const std::vector<std::uint8_t> file = makeFirmwareFile(0x8000, code, 7, makerKey());
    JobOperation op;
    op.file = dir / "firmware.sim";
    op.bankType = kBankFirmware;
    op.startAddress = 0x8000;
    // What the updater does before it sends anything: read and check the file, then its signature.
    const auto load = [&](const std::vector<std::uint8_t>& bytes, std::uint32_t address, TransferData& data) {
        // The bytes go through a real file, since the loader is given a path. Each call overwrites
        // the file of the call before.
        writeBytes(op.file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        op.startAddress = address;
        // The signature check reads data.firmware, which is relied on only after loading
        // succeeded. A file with a broken checksum therefore fails with the loader's message and
        // does not reach the signature; that is why the signature cases below mend their checksums
        // first.
        Status s = loadTransferData(op, data);
        if (s) s = checkFirmwareSignature(*data.firmware, data.bytes, makerKey().publicKey());
        return s;
    };
    TransferData data;
    ASSERT_TRUE(load(file, 0x8000, data));
    EXPECT_EQ(data.bytes, code);
    EXPECT_EQ(data.firmware->version, 7u);
    // The loader keeps the whole signed header beside the code. The code alone is what goes into
    // memory, but the header is needed again for the signature check and for the manifest sent to
    // the converter.
    EXPECT_EQ(data.firmware->bytes, std::vector<std::uint8_t>(file.begin(), file.begin() + kFirmwareHeaderSize));

    using Spoil = std::function<void(std::vector<std::uint8_t>&)>;
    // Each case spoils a fresh copy of the good file and names the first check that must object.
    // The case with format 3 leaves the header CRC broken as well and still expects the format
    // message, so the format has to be judged before that CRC.
    const struct {
        const char* what;
        Spoil spoil;
        std::uint32_t address;
        const char* message;
    } cases[] = {
        {"other address", [](auto&) {}, 0x9000, "built for address 0x8000, not for 0x9000"},
        {"configuration image given", [](auto& f) { f.assign(10496, 0); }, 0x8000, "not a firmware file"},
        {"cut short", [](auto& f) { f.resize(f.size() - 1); }, 0x8000, "announces 3000"},
        {"code changed", [](auto& f) { f.back() ^= 1; }, 0x8000, "does not match its CRC"},
        {"header changed", [](auto& f) { f[9] ^= 1; }, 0x8000, "damaged firmware header"},
        {"empty", [](auto& f) { f.clear(); }, 0x8000, "not a firmware file"},
        {"unknown format", [](auto& f) { f[4] = 3; }, 0x8000, "unknown format (3)"},
        // Changes whose checksums were mended: only the signature tells them.
        {"a code byte changed",
         [](auto& f) {
             // Flips one bit in the middle of the code and then repairs both CRCs, so that magic,
             // length and checksums all agree and loading succeeds. What is left to object is the
             // signature check.
             f[kFirmwareHeaderSize + 1500] ^= 0x40;
             mendChecksums(f);
         },
         0x8000, "its signature does not hold"},
        {"the version raised",
         [](auto& f) {
             // Offset 20 is the low byte of the version, which thus goes from 7 to 99. The code is
             // unchanged, so mending restores the same code CRC and a new header CRC over the
             // raised version.
             f[20] = 99;
             mendChecksums(f);
         },
         0x8000, "its signature does not hold"},
        {"the signature changed", [](auto& f) { f[40] ^= 1; }, 0x8000, "its signature does not hold"},
        {"signed with another key",
         [&](auto& f) { f = makeFirmwareFile(0x8000, code, 7, otherKey()); }, 0x8000,
         "is not signed with the maker's key"},
        {"the old format", [&](auto& f) { f = format1File(0x8000, code); }, 0x8000,
         "is an unsigned firmware file of the old format 1"},
    };
    for (const auto& c : cases) {
        // The copy keeps the cases independent of each other; the lambdas resize, clear or replace
        // the vector they are given.
        std::vector<std::uint8_t> spoilt = file;
        c.spoil(spoilt);
        const Status s = load(spoilt, c.address, data);
        ASSERT_FALSE(s) << c.what;
        EXPECT_NE(s.error().find(c.message), std::string::npos) << c.what << ": " << s.error();
    }
}

TEST(FirmwareFile, SignatureIsStandardEd25519) {
    // RFC 8032, section 7.1, test 2: one byte signed.
    const char* pem = "-----BEGIN PUBLIC KEY-----\n"
                      "MCowBQYDK2VwAyEAPUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=\n"
                      "-----END PUBLIC KEY-----\n";
    PublicKey key{};
    ASSERT_TRUE(publicKeyFromPem(pem, key));
    // The first and last byte pin the position of the key within the decoded text: a parser that
    // started a byte early or late, or reversed the order, would fail here and not only at the
    // signature.
    EXPECT_EQ(key[0], 0x3d);
    EXPECT_EQ(key[31], 0x0c);
    const std::vector<std::uint8_t> message = {0x72};
    const std::vector<std::uint8_t> signature = {
        0x92, 0xa0, 0x09, 0xa9, 0xf0, 0xd4, 0xca, 0xb8, 0x72, 0x0e, 0x82, 0x0b, 0x5f, 0x64, 0x25, 0x40,
        0xa2, 0xb2, 0x7b, 0x54, 0x16, 0x50, 0x3f, 0x8f, 0xb3, 0x76, 0x22, 0x23, 0xeb, 0xdb, 0x69, 0xda,
        0x08, 0x5a, 0xc1, 0xe4, 0x3e, 0x15, 0x99, 0x6e, 0x45, 0x8f, 0x36, 0x13, 0xd0, 0xf1, 0x1d, 0x8c,
        0x38, 0x7b, 0x2e, 0xae, 0xb4, 0x30, 0x2a, 0xee, 0xb0, 0x0d, 0x29, 0x16, 0x12, 0xbb, 0x0c, 0x00};
    EXPECT_TRUE(signatureHolds(key, message, signature));
    // The same signature must fail for a message differing in one bit, 0x73 for 0x72, and a
    // signature of 63 bytes must be refused for its length, since the algorithm needs 64.
    EXPECT_FALSE(signatureHolds(key, std::vector<std::uint8_t>{0x73}, signature));
    EXPECT_FALSE(signatureHolds(key, message, std::span(signature).first(63)));
    // A key written out and read back is the same key.
    PublicKey again{};
    ASSERT_TRUE(publicKeyFromPem(publicKeyPem(key), again));
    EXPECT_EQ(again, key);
    // The frame is right but its four characters hold far too little for a 32-byte key. The parser
    // has to report that as a failure instead of filling the key partly.
    EXPECT_FALSE(publicKeyFromPem("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", again));
}

TEST(BootProtocol, DatagramsCarryTheirCrc) {
    // The well-known check value for CRC-32 over these nine digits. It fixes polynomial, bit
    // order, start value and final inversion at once, which a comparison of two home-made
    // implementations could not do.
    EXPECT_EQ(boot::crc32(bytesOf("123456789")), 0xCBF43926u);
    // Against the CRC bit by bit, over every length around the eight-byte steps, and continued.
    std::vector<std::uint8_t> bytes(1030);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 151 + 7);
    // A plain reference for the faster code. For each bit, 0u - (c & 1) is all ones when the low
    // bit is set and zero otherwise, so the polynomial is mixed in without a branch. For no bytes
    // at all the result is ~0xFFFFFFFF, which is 0.
    auto bitwise = [](std::span<const std::uint8_t> b) {
        std::uint32_t c = 0xFFFFFFFF;
        for (const std::uint8_t x : b) {
            c ^= x;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return ~c;
    };
    // Lengths 7, 8 and 9 or 15, 16 and 17 lie just below, on and above a multiple of eight. 1030
    // is 128 steps of eight with 6 bytes left over, so both the long loop and the tail are used.
    for (const std::size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 1024, 1030})
        EXPECT_EQ(boot::crc32(std::span(bytes).first(n)), bitwise(std::span(bytes).first(n))) << n;
    // The second argument is the CRC so far, which lets a long range be checked in pieces. Cutting
    // at 13 makes the second piece start off an eight-byte boundary and leaves 1017 bytes, again
    // not a multiple of eight.
    EXPECT_EQ(boot::crc32(std::span(bytes).subspan(13), boot::crc32(std::span(bytes).first(13))), bitwise(bytes));
    // The fields have unequal bytes on purpose: 513 is 0x0201, so an encoder and a decoder that
    // disagreed about byte order would return a different number.
    const boot::Packet p{0x03, 513, 0xDEADBEEF, {1, 2, 3, 4, 5}};
    const std::vector<std::uint8_t> d = boot::encode(p);
    ASSERT_EQ(d.size(), boot::kHeaderSize + 5 + boot::kCrcSize);
    const auto back = boot::decode(d);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, p.command);
    EXPECT_EQ(back->sequence, p.sequence);
    EXPECT_EQ(back->session, p.session);
    EXPECT_EQ(back->payload, p.payload);
    // A CRC detects any single flipped bit, so this must hold at each position, including the
    // header fields and the four CRC bytes themselves. It is what allows a receiver to treat a
    // damaged datagram like a lost one.
    for (std::size_t i = 0; i < d.size(); ++i) {
        std::vector<std::uint8_t> flipped = d;
        flipped[i] ^= 0x10;
        EXPECT_FALSE(boot::decode(flipped)) << "byte " << i;
    }
    EXPECT_FALSE(boot::decode(std::span(d).first(d.size() - 1)));
}

// ---- The updater against the simulated converter ----

// Carries datagrams between the updater and the simulated converter on a clock of its own:
// each way a datagram takes `latencyMs`; a fault, decided per datagram, loses it, doubles it
// or holds it back by `holdMs` so that the next ones overtake it. Nothing really waits: the
// clock moves on as the updater waits, so every run is the same.
class SimLink final : public DatagramLink {
public:
    enum class Fault { None, Lose, Double, Hold };
    // The fault of the n-th datagram one way (counted from 1), given what it carries.
    using FaultOf = std::function<Fault(int n, const boot::Packet& packet)>;

    // The link keeps only a reference, so the converter must be declared before the link and live
    // longer. This also lets a test run a second update against the same converter state.
    explicit SimLink(sim::SimulatedConverter& converter) : converter_(converter) {}
    // Connecting always succeeds here, even towards a port that does not answer, as it does for a
    // datagram socket. Requests already on their way to the converter stay queued and are still
    // delivered.
    Status connect(const Ipv4& address, std::uint16_t port) override {
        connects.push_back(formatIpv4(address) + ":" + std::to_string(port));
        port_ = port;
        // A new socket: nothing under way to the old one reaches it.
        std::erase_if(queue_, [](const InFlight& d) { return !d.toConverter; });
        return {};
    }
    Status send(std::span<const std::uint8_t> datagram) override {
        // The number is taken before anything else can go wrong, so lost datagrams and those to a
        // silent port count as sent too. Tests that compare `sent` or `sends` measure what the
        // updater did, not what arrived.
        const int n = ++sent;
        const auto packet = boot::decode(datagram);
        if (packet) ++sends[{packet->command, offsetOf(*packet)}];
        // A datagram to a port outside `answering` simply vanishes, and the caller still gets
        // success, so the updater can notice silence only by its timeout. Otherwise the datagram
        // is queued; the converter sees it later, when the updater waits in receive().
        if (std::find(answering.begin(), answering.end(), port_) != answering.end())
            pass(true, {datagram.begin(), datagram.end()}, requestFault && packet ? requestFault(n, *packet) : Fault::None);
        return {};
    }
    // Plays events in order of time until one reaches the updater or the deadline passes.
    // Delivering a request to the converter may queue answers, which the same loop then considers.
    // With 1 ms each way, a request sent at 0 is handled at 1 and its answer is returned with the
    // clock at 2.
    std::optional<std::vector<std::uint8_t>> receive(int timeoutMs) override {
        const std::int64_t until = clock_ + timeoutMs;
        while (!queue_.empty()) {
            // Picks the earliest arrival; for equal times the lower order number wins, so
            // datagrams sent in the same millisecond keep the order in which they were queued.
            // Without the second rule a burst would have no defined order.
            const auto next = std::min_element(queue_.begin(), queue_.end(), [](const InFlight& a, const InFlight& b) {
                return a.at != b.at ? a.at < b.at : a.order < b.order;
            });
            // Strictly later than the deadline ends the wait, so a datagram arriving exactly on it
            // is still delivered. What arrives later stays queued for the next call.
            if (next->at > until) break;
            // The entry is moved out before it is erased, and the iterator is not used again. That
            // matters because the answers queued below may make the vector reallocate.
            InFlight d = std::move(*next);
            queue_.erase(next);
            clock_ = std::max(clock_, d.at);
            if (!d.toConverter) return std::move(d.bytes);
            for (auto& answer : converter_.handle(d.bytes, sim::Peer{0x7F000001, 50000}, clock_)) {
                // Answers are counted one by one on a count of their own, separate from the
                // requests. Each is queued with the travel time added to the moment the converter
                // handled the request.
                const int n = ++answers;
                const auto packet = boot::decode(answer);
                pass(false, std::move(answer), answerFault && packet ? answerFault(n, *packet) : Fault::None);
            }
        }
        // The whole wait is used up even when datagrams are still under way, and an empty result
        // tells the updater that its time ran out.
        clock_ = until;
        return std::nullopt;
    }
    // Time passes only inside receive(). Sending costs nothing, so the elapsed time of a run is
    // made up of waits alone and can be compared exactly.
    std::int64_t nowMs() override { return clock_; }

    // The offset a Write or Read names, else 0.
    static std::uint32_t offsetOf(const boot::Packet& p) {
        // Answers carry the request's command with the top bit set, 0x83 for 0x03, so they yield 0
        // here. Requests without an offset share the key offset 0 in `sends` but stay apart by
        // their command.
        boot::Reader r(p.payload);
        std::uint32_t offset = 0;
        if (p.command == 0x03 || p.command == 0x04) r.u32(offset);
        return offset;
    }

    // The ports on which the converter can be reached. A test shortens or empties this list to
    // make a port silent.
    std::vector<std::uint16_t> answering = {2008, 2007};
    // Left empty, a function means no fault in that direction.
    FaultOf requestFault, answerFault;
    // The times are per direction, so an undisturbed round trip takes 2 ms. A held datagram
    // arrives after 6 ms, well behind one sent directly after it, which needs 1.
    int latencyMs = 1, holdMs = 5;
    std::vector<std::string> connects;
    int sent = 0, answers = 0;
    // How often each request went out, by command and offset.
    std::map<std::pair<std::uint8_t, std::uint32_t>, int> sends;

private:
    // `at` is the arrival time on the link's clock and `order` the position in which the datagram
    // was queued, which decides between equal times.
    struct InFlight {
        std::int64_t at;
        std::uint64_t order;
        bool toConverter;
        std::vector<std::uint8_t> bytes;
    };
    // Turns a fault into queue entries: none for a lost datagram, two with the same arrival time
    // for a doubled one, and one with a later time for a held one.
    void pass(bool toConverter, std::vector<std::uint8_t> bytes, Fault fault) {
        if (fault == Fault::Lose) return;
        const std::int64_t at = clock_ + latencyMs + (fault == Fault::Hold ? holdMs : 0);
        // The extra copy has to be queued before the last line moves the bytes away. Both entries
        // arrive in the same millisecond, one directly after the other.
        if (fault == Fault::Double) queue_.push_back({at, ++order_, toConverter, bytes});
        queue_.push_back({at, ++order_, toConverter, std::move(bytes)});
    }

    sim::SimulatedConverter& converter_;
    std::uint16_t port_ = 0;
    std::int64_t clock_ = 0;
    std::uint64_t order_ = 0;
    std::vector<InFlight> queue_;
};

class Recorder final : public UpdaterListener {
public:
    void operationStarted(int index, int count, const std::string& what) override {
        // The index counts from 0 and is written counting from 1, so the first of two operations
        // reads "operation 1/2".
        lines.push_back("operation " + std::to_string(index + 1) + "/" + std::to_string(count) + " " + what);
    }
    void progress(std::size_t done, std::size_t total) override {
        // Only the latest report is kept, which is enough to check that the last operation ran to
        // its end.
        lastDone = done;
        lastTotal = total;
    }
    void log(const std::string& line) override { lines.push_back(line); }
    bool allowOlderFirmware(const OlderFirmware& older) override {
        // The question is noted before it is answered, so a test can tell a refusal by the user
        // from a case in which nobody was asked.
        asked.push_back(older);
        return allowOlder;
    }
    std::string all() const {
        std::string s;
        for (const auto& l : lines)
            s += l + "\n";
        return s;
    }
    std::vector<std::string> lines;
    std::size_t lastDone = 0, lastTotal = 0;
    bool allowOlder = false;
    std::vector<OlderFirmware> asked;
};

// A firmware file and a built configuration image, and the job of option 0 over them.
struct Transfer {
    // Builds everything a run needs in the order in which the parts depend on each other: folders,
    // compiled configuration image, firmware file, parameter file, and last the job read back from
    // that file. EXPECT stands in for ASSERT because a constructor cannot leave with a fatal
    // failure.
    Transfer() {
        std::filesystem::create_directories(dir / "MASTER");
        std::filesystem::copy(std::filesystem::path(TELVARI_FIXTURES) / "image" / "project", dir / "project");
        std::filesystem::create_directories(dir / "project" / "bin");
        image::BankCompiler compiler;
        EXPECT_TRUE(compiler.Build_Bank(dir / "project"));
        bank.assign(compiler.image().begin(), compiler.image().end());
        EXPECT_TRUE(compiler.saveTo(dir / "project" / "bin" / "bank.bin"));
        code.resize(5000);
        // The high part of the index is mixed in so that stretches of 256 bytes differ: byte 0 is
        // 0x00, but byte 256 is 0x01. A block written to the wrong offset therefore shows when the
        // memory is compared.
        for (std::size_t i = 0; i < code.size(); ++i)
            code[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
        useFirmware(code, 5);
        UpdaterParameters p = someParameters(dir, FirmwareAndConfiguration, true);
        // The project folder is the copy inside the temporary directory, so compiling and spoiling
        // the image in a test leaves the fixture alone.
        p.projectFolder = dir / "project";
        EXPECT_TRUE(writeParameterFile(dir / kParameterFileName, p));
        EXPECT_TRUE(readUpdaterJob(dir / kParameterFileName, job));
    }
    // Makes the firmware file hold `firmware`, of that version.
    void useFirmware(const std::vector<std::uint8_t>& firmware, std::uint32_t version,
                     const SigningKey& key = makerKey()) {
        // The file is replaced under the path that the job already names, so a later run with the
        // same job loads the new content without the parameter file being read again.
        const auto file = makeFirmwareFile(0x8000, firmware, version, key);
        writeBytes(dir / "MASTER" / kFirmwareFileName, {reinterpret_cast<const char*>(file.data()), file.size()});
    }
    std::vector<std::uint8_t> at(const sim::SimulatedConverter& c, std::uint32_t address,
                                 std::size_t n) const {
        // Copies the range, so the result keeps its content when the converter's memory changes
        // afterwards. The range has to lie inside that memory.
        const auto m = c.memory().subspan(address, n);
        return {m.begin(), m.end()};
    }
    // The job's operations name files in this directory, so it has to stay in place for as long as
    // the job is used.
    TempDir dir;
    std::vector<std::uint8_t> bank, code;
    UpdaterJob job;
};

// The default setting for these tests: both protection codes are accepted, and firmware must be
// signed with the maker's key. Tests that need another key, a smaller block or a faulty cell
// change the returned copy before building the converter.
sim::ConverterConfig converterConfig() {
    sim::ConverterConfig c;
    c.protections = {"CODE-MSTP", "CODE-OTHER"};
    c.firmwareKey = makerKey().publicKey();
    return c;
}

TEST(Updater, LoadsFirmwareAndConfigurationWithEveryStep) {
    Transfer t;
    // The parameter file leaves erasing off, so it is switched on here to bring the erase step
    // into the run as well.
    t.job.operations[0].erase = true;
    sim::SimulatedConverter converter(converterConfig());
    bool configurationSeen = false;
    // The callback refers to a local variable, which is declared earlier and so outlives the
    // converter.
    converter.configurationWritten = [&] { configurationSeen = true; };
    SimLink link(converter);
    Recorder rec;
    const UpdaterResult r = Updater(link, {}, trust(), rec).run(t.job);
    ASSERT_EQ(r.outcome, Outcome::Success) << r.message << "\n" << rec.all();
    EXPECT_EQ(t.at(converter, 0x8000, t.code.size()), t.code);
    EXPECT_EQ(t.at(converter, 0x66000, t.bank.size()), t.bank);
    // The closing records the converter wrote: command, start, length, CRC of each bank.
    EXPECT_EQ(t.at(converter, 0x78100, 13),
              boot::Writer().u8(0x0B).u32(0x8000).u32(5000).u32(boot::crc32(t.code)).take());
    // A record is 13 bytes: one for the command, then four each for start, length and CRC. This
    // one, at 0x50100, lies between the start of the firmware bank and the configuration bank,
    // which is why a firmware range reaching over it is refused in a later test.
    EXPECT_EQ(t.at(converter, 0x50100, 13),
              boot::Writer().u8(0x0B).u32(0x66000).u32(10496).u32(boot::crc32(t.bank)).take());
    EXPECT_TRUE(converter.committed(kBankFirmware) && converter.committed(kBankConfiguration));
    EXPECT_TRUE(configurationSeen);
    EXPECT_TRUE(converter.applicationRunning());
    EXPECT_EQ(rec.lastDone, rec.lastTotal);
    // The total belongs to the last operation alone: 10496 bytes of configuration written and the
    // same read back make 20992. The firmware's 5000 bytes are not part of it.
    EXPECT_EQ(rec.lastTotal, 2 * t.bank.size()); // written and read back
    const std::string log = rec.all();
    for (const char* step : {"operation 1/2 Firmware Sim41508.sim to 0x8000", "Erasing 5000 bytes at 0x8000",
                             "Read back and verified",
                             "Committed: the converter checked the CRC and wrote its closing record at 0x78100",
                             "operation 2/2 Configuration bank.bin to 0x66000",
                             "The converter starts its application", "Update complete"})
        EXPECT_NE(log.find(step), std::string::npos) << step << "\n" << log;
    // On a link without faults no request may be repeated. This keeps the timeouts and the resend
    // logic from hiding a fault behind a successful result.
    EXPECT_EQ(log.find("asking again"), std::string::npos) << log;
}

using Fault = SimLink::Fault;

// Loses the datagrams whose number `n` picks.
SimLink::FaultOf losing(std::function<bool(int)> n) {
    // The predicate is captured by value, since the returned function is stored in the link and
    // used long after this call has ended.
    return [n](int i, const boot::Packet&) { return n(i) ? Fault::Lose : Fault::None; };
}

TEST(Updater, LostDatagramsAreAskedForAgain) {
    // Requests and answers are numbered separately, from 1. The burst rule n % 20 < 4 therefore
    // loses requests 1 to 3 first, as there is no number 0, and then full bursts of four such as
    // 20 to 23.
    const struct {
        const char* what;
        SimLink::FaultOf requestFault, answerFault;
        // With 300 ms each way an answer needs 600 ms, longer than the 500 ms that one try lasts
        // by the silent-converter message further down. So a request is repeated although nothing
        // was lost.
        int latencyMs = 1;
    } cases[] = {
        {"every third request", losing([](int n) { return n % 3 == 0; }), nullptr},
        {"every second answer", nullptr, losing([](int n) { return n % 2 == 0; })},
        {"the first three of each", losing([](int n) { return n <= 3; }), losing([](int n) { return n > 3 && n <= 6; })},
        {"bursts of four", losing([](int n) { return n % 20 < 4; }), nullptr},
        // Each answer comes after its request was sent again, and its copy arrives while the
        // next request waits: an answer to an earlier request must not be taken for it.
        {"answers a try late", nullptr, nullptr, 300},
    };
    for (const auto& c : cases) {
        // Files, converter and link are new for each case, so neither the memory nor the fault
        // counters of one case carry over into the next.
        Transfer t;
        sim::SimulatedConverter converter(converterConfig());
        SimLink link(converter);
        link.requestFault = c.requestFault;
        link.answerFault = c.answerFault;
        link.latencyMs = c.latencyMs;
        Recorder rec;
        const UpdaterResult r = Updater(link, {}, trust(), rec).run(t.job);
        ASSERT_EQ(r.outcome, Outcome::Success) << c.what << ": " << r.message;
        EXPECT_EQ(t.at(converter, 0x8000, t.code.size()), t.code) << c.what;
        EXPECT_EQ(t.at(converter, 0x66000, t.bank.size()), t.bank) << c.what;
        // Shows that the fault really made the updater repeat something. Without it a case whose
        // fault hit nothing would pass as an ordinary load.
        EXPECT_NE(rec.all().find(" again"), std::string::npos) << c.what;
    }
}

TEST(Updater, FailuresEndTheRunWithTheirOutcome) {
    const struct {
        const char* what;
        // Receives the three things a case may change before the run: the job with its files, the
        // converter's settings, and the ports that answer.
        std::function<void(Transfer&, sim::ConverterConfig&, std::vector<std::uint16_t>& answering)> setUp;
        Outcome outcome;
        const char* message;
    } cases[] = {
        {"wrong protection code", [](Transfer& t, auto&, auto&) { t.job.protection = "GUESS"; },
         Outcome::ProtectionRefused, "refused the authentication: the protection code does not match"},
        {"silent converter", [](auto&, auto&, auto& answering) { answering.clear(); }, Outcome::NoAnswer,
         "the converter at 127.0.0.1 does not answer on port 2008 or 2007 (5 tries of 500 ms each)"},
        {"read back differs", [](auto&, sim::ConverterConfig& c, auto&) { c.faultyCell = 0x8000 + 1234; },
         Outcome::VerifyMismatch, "verification mismatch: the converter holds a different byte at 0x84D2"},
        {"no read back: the converter's CRC check",
         [](Transfer& t, sim::ConverterConfig& c, auto&) {
             // The faulty cell is 0x8000 + 1234 = 0x84D2, inside the 5000 bytes of firmware. With
             // reading back switched off the updater does not compare the bytes itself, so the
             // converter's own CRC check at Finish has to find the difference.
             c.faultyCell = 0x8000 + 1234;
             t.job.operations[0].readBack = false;
         },
         Outcome::DeviceRefused, "Finish: the memory does not hold what was sent"},
        {"configuration image with a bad checksum",
         [](Transfer& t, auto&, auto&) {
             // Removing the firmware operation makes the configuration operation number 0. The
             // flipped bit is part of the file before its CRC is taken, so the transfer itself is
             // consistent, and it is the checksum inside the image that the converter finds wrong.
             t.job.operations.erase(t.job.operations.begin());
             t.bank[image::kGeneralOffset + 0x28] ^= 1;
             writeBytes(t.dir / "project" / "bin" / "bank.bin",
                        {reinterpret_cast<const char*>(t.bank.data()), t.bank.size()});
         },
         Outcome::DeviceRefused, "general-block checksum does not hold"},
        {"beyond the bank: refused before anything is sent",
         [](Transfer& t, auto&, auto&) {
             t.job.operations.erase(t.job.operations.begin());
             // The start lies inside the bank, but only 0x78000 - 0x77000 = 4096 bytes remain up
             // to its end. That 10496 bytes do not fit can be known only once the file has been
             // read, and it must be found before the first request.
             t.job.operations[0].startAddress = 0x77000;
         },
         Outcome::FileProblem, "holds 10496 bytes, more than the 4096 its bank takes"},
        {"firmware file missing",
         [](Transfer& t, auto&, auto&) { std::filesystem::remove(t.dir / "MASTER" / kFirmwareFileName); },
         Outcome::FileProblem, "Sim41508.sim"},
        {"a converter offering tiny blocks", [](auto&, sim::ConverterConfig& c, auto&) { c.maxBlock = 32; },
         Outcome::DeviceRefused, "the converter offers blocks of 32 bytes, fewer than the 64 this updater works with"},
        {"firmware signed with another key: refused before anything is sent",
         [](Transfer& t, auto&, auto& answering) {
             // The version and the code stay the same and only the key differs, so neither the
             // downgrade rule nor a checksum can be what stops the run.
             t.useFirmware(t.code, 5, otherKey());
             answering.clear(); // a request sent would end in no answer instead
         },
         Outcome::SignatureRefused, "Sim41508.sim\" is not signed with the maker's key"},
        {"the converter trusts another key",
         [](auto&, sim::ConverterConfig& c, auto&) { c.firmwareKey = otherKey().publicKey(); },
         Outcome::SignatureRefused, "Finish: the converter refused the firmware"},
    };
    for (const auto& c : cases) {
        Transfer t;
        sim::ConverterConfig config = converterConfig();
        std::vector<std::uint16_t> answering = {2008, 2007};
        // The changes must be made before the next lines, because the converter is built from
        // `config` and the link is given `answering`.
        c.setUp(t, config, answering);
        sim::SimulatedConverter converter(config);
        SimLink link(converter);
        link.answering = answering;
        Recorder rec;
        const UpdaterResult r = Updater(link, {}, trust(), rec).run(t.job);
        // EXPECT lets the remaining cases run after a failure, and the case's name in the output
        // tells which one it was.
        EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
        // Whatever goes wrong, the run must not end with the application started. This includes
        // the cases in which the converter receives no request at all, so it has to begin with its
        // application stopped.
        EXPECT_FALSE(converter.applicationRunning()) << c.what;
    }
}

TEST(Updater, SecondPortIsTriedWhenTheFirstIsSilent) {
    Transfer t;
    sim::SimulatedConverter converter(converterConfig());
    SimLink link(converter);
    link.answering = {2007};
    Recorder rec;
    UpdaterTiming timing;
    // Fewer tries per port shorten the silence on 2008; the clock is simulated, so this saves
    // steps and not real time.
    timing.retries = 2;
    const UpdaterResult r = Updater(link, timing, trust(), rec).run(t.job);
    ASSERT_EQ(r.outcome, Outcome::Success) << r.message;
    // Each operation opens its own session and begins with the first port again. The port that
    // answered in the first operation is not remembered for the second, hence the pair appears
    // twice.
    EXPECT_EQ(link.connects, (std::vector<std::string>{"127.0.0.1:2008", "127.0.0.1:2007", "127.0.0.1:2008",
                                                       "127.0.0.1:2007"}));
    EXPECT_NE(rec.all().find("trying port 2007"), std::string::npos) << rec.all();
}

TEST(Updater, CancelStopsBeforeTheNextRequest) {
    Transfer t;
    sim::SimulatedConverter converter(converterConfig());
    SimLink link(converter);
    std::atomic<bool> cancel{false};
    // The user cancels while the answer to the first write is under way.
    int sentBefore = -1;
    // The flag is raised inside the link while the third answer is being queued, that is, while
    // the updater is waiting in receive(). The number of requests sent at that moment is noted;
    // equality at the end shows that none followed.
    link.answerFault = [&](int n, const boot::Packet&) {
        if (n == 3) {
            cancel = true;
            sentBefore = link.sent;
        }
        return Fault::None;
    };
    Recorder rec;
    const UpdaterResult r = Updater(link, {}, trust(), rec, &cancel).run(t.job);
    EXPECT_EQ(r.outcome, Outcome::Cancelled) << r.message;
    EXPECT_EQ(link.sent, sentBefore);
}

// ---- The window: requests under way together ----

// The configuration alone, in blocks of 256 bytes: 41 blocks written and 41 read back.
struct WindowedTransfer : Transfer {
    // The base class has built the complete job by now, so its first operation, the firmware, can
    // be dropped. What remains writes and reads back the configuration image.
    WindowedTransfer() { job.operations.erase(job.operations.begin()); }
    // 10496 bytes divided by 256 is exactly 41, so the last block is a full one.
    static constexpr std::size_t kBlock = 256, kBlocks = 41;
};

TEST(UpdaterWindow, ALoadTakesTheRoundTripsItsWindowNeeds) {
    // Open, Prove and Finish one round trip each, the writes and the reads one per window.
    const struct {
        // For the 41 blocks a window of 16 needs 3 rounds, a window of 4 needs 11 and a window of
        // 1 needs 41, once for writing and once for reading. With the 3 single requests that makes
        // 9, 25 and 85 round trips.
        std::size_t window, roundTrips;
    } cases[] = {{16, 3 + 3 + 3}, {4, 3 + 11 + 11}, {1, 3 + 41 + 41}};
    WindowedTransfer t;
    for (const auto& c : cases) {
        sim::SimulatedConverter converter(converterConfig());
        SimLink link(converter);
        // 5 ms each way makes a round trip of 10 ms, the factor used in the comparison below.
        link.latencyMs = 5;
        Recorder rec;
        UpdaterTiming timing;
        timing.blockSize = WindowedTransfer::kBlock;
        timing.window = c.window;
        ASSERT_EQ(Updater(link, timing, trust(), rec).run(t.job).outcome, Outcome::Success) << c.window;
        // Equality is possible because the simulated clock stands still except while waiting. The
        // three cases must take 90, 250 and 850 ms; a window that let a slot go unused or waited
        // for a timeout would take longer.
        EXPECT_EQ(link.nowMs(), static_cast<std::int64_t>(c.roundTrips) * 10) << "window " << c.window;
        EXPECT_EQ(t.at(converter, 0x66000, t.bank.size()), t.bank);
        EXPECT_NE(rec.all().find("Session open (blocks of 256 bytes, " + std::to_string(c.window)), std::string::npos)
            << rec.all();
    }
}

TEST(UpdaterWindow, FaultsAtEveryPositionResendOnlyWhatWasLost) {
    WindowedTransfer t;
    const struct {
        const char* what;
        bool onRequest;
        Fault fault;
        // A lost datagram costs exactly one repetition and a doubled one costs none. An overtaken
        // one may look lost because later blocks arrive first, so a second sending is allowed
        // there but not required.
        int mostSends; // of the faulted request; every other goes once
    } kinds[] = {
        {"request lost", true, Fault::Lose, 2},     {"answer lost", false, Fault::Lose, 2},
        {"request doubled", true, Fault::Double, 1}, {"answer doubled", false, Fault::Double, 1},
        {"request overtaken", true, Fault::Hold, 2}, {"answer overtaken", false, Fault::Hold, 2},
    };
    // Blocks 16 to 31 are tried one after the other, and then the step leads straight to 40. That
    // makes 17 positions for each of two commands and six kinds of fault, 204 complete transfers.
    for (const auto& kind : kinds)
        for (const std::uint8_t command : {std::uint8_t{0x03}, std::uint8_t{0x04}})
            // Every position of the second window, and the very last block, which no later
            // answer shows missing.
            for (std::size_t block = 16; block <= WindowedTransfer::kBlocks - 1; block = block == 31 ? 40 : block + 1) {
                const std::uint32_t offset = static_cast<std::uint32_t>(block * WindowedTransfer::kBlock);
                const std::string what = std::string(kind.what) + (command == 0x03 ? ", write" : ", read") +
                                         " of block " + std::to_string(block);
                sim::SimulatedConverter converter(converterConfig());
                std::vector<std::uint32_t> written;
                // Records each change inside the configuration image as an offset from its start.
                // The filter leaves out the closing record, which the converter writes at 0x50100.
                converter.changed = [&](std::uint32_t address, std::size_t) {
                    if (address >= 0x66000 && address < 0x66000 + t.bank.size()) written.push_back(address - 0x66000);
                };
                SimLink link(converter);
                bool done = false;
                const SimLink::FaultOf fault = [&](int, const boot::Packet& p) {
                    // The fault strikes once: after the first match `done` lets everything pass,
                    // so the repeated request gets through. Masking with 0x7F takes the answer bit
                    // off the command before comparing.
                    if (done || (p.command & 0x7F) != command || SimLink::offsetOf(p) != offset) return Fault::None;
                    done = true;
                    return kind.fault;
                };
                // An answer names no offset: it is picked by the sequence number of its request.
                std::uint16_t sequence = 0;
                const SimLink::FaultOf answerFault = [&](int, const boot::Packet& p) {
                    if (done || p.command != (command | 0x80) || p.sequence != sequence) return Fault::None;
                    done = true;
                    return kind.fault;
                };
                if (kind.onRequest) {
                    link.requestFault = fault;
                } else {
                    link.requestFault = [&](int, const boot::Packet& p) {
                        // Notes the sequence number when the wanted request first goes out; 0
                        // stands for not seen yet. The answer can then be recognised by number,
                        // which works because an answer repeats the sequence number of its
                        // request.
                        if (!sequence && p.command == command && SimLink::offsetOf(p) == offset) sequence = p.sequence;
                        return Fault::None;
                    };
                    link.answerFault = answerFault;
                }
                Recorder rec;
                UpdaterTiming timing;
                timing.blockSize = WindowedTransfer::kBlock;
                const UpdaterResult r = Updater(link, timing, trust(), rec).run(t.job);
                ASSERT_EQ(r.outcome, Outcome::Success) << what << ": " << r.message;
                // Proves that the planned fault was reached. A wrong offset or command would
                // otherwise leave an undisturbed transfer that passes for the wrong reason.
                EXPECT_TRUE(done) << what;
                EXPECT_EQ(t.at(converter, 0x66000, t.bank.size()), t.bank) << what;
                EXPECT_TRUE(converter.committed(kBankConfiguration)) << what;
                // The converter wrote every block once, in order, whatever came first.
                EXPECT_EQ(written.size(), WindowedTransfer::kBlocks) << what;
                // Together with the count of 41 and the comparison of the memory, ascending
                // offsets show that a repeated or overtaken write did not reach the memory a
                // second time or out of turn.
                EXPECT_TRUE(std::is_sorted(written.begin(), written.end())) << what;
                // The map is keyed by command and offset. The faulted request has its own limit,
                // and any other key with a count above 1 means that the updater resent a block
                // which was not missing.
                for (const auto& [request, n] : link.sends) {
                    const bool faulted = request == std::pair{command, offset};
                    EXPECT_LE(n, faulted ? kind.mostSends : 1) << what << ": command " << int(request.first)
                                                               << " at " << request.second;
                }
                // A loss cannot be repaired without a second sending, so here the count must be
                // exactly 2 and not merely at most 2.
                if (kind.fault == Fault::Lose)
                    EXPECT_EQ((link.sends[{command, offset}]), 2) << what;
            }
}

TEST(Updater, OlderFirmwareIsLoadedOnlyOnPurpose) {
    const struct {
        const char* what;
        std::uint32_t version;
        bool allowDowngrade, answer;
        Outcome outcome;
        bool asked;
    } cases[] = {
        {"older, not allowed, the user says no", 3, false, false, Outcome::DowngradeRefused, true},
        {"older, not allowed, the user says yes", 3, false, true, Outcome::Success, true},
        {"older, allowed beforehand", 3, true, false, Outcome::Success, false},
        {"the same version again", 5, false, false, Outcome::Success, false},
        {"newer", 6, false, false, Outcome::Success, false},
    };
    for (const auto& c : cases) {
        Transfer t;
        // The operations stand in the order firmware, configuration, so removing the last one
        // keeps the firmware.
        t.job.operations.pop_back(); // the firmware alone
        sim::SimulatedConverter converter(converterConfig());
        SimLink link(converter);
        // The first run puts version 5 into the converter, and the second run meets the same
        // converter through the same link. Each run has its own recorder, so the questions counted
        // below come from the second run alone.
        Recorder first;
        ASSERT_EQ(Updater(link, {}, trust(), first).run(t.job).outcome, Outcome::Success) << first.all();
        ASSERT_EQ(converter.firmwareVersion(), 5u);
        const std::vector<std::uint8_t> held = t.at(converter, 0x8000, t.code.size());
        std::vector<std::uint8_t> other(t.code.size());
        // XOR with 0xA5 changes each byte, so even a single byte of the new firmware in the memory
        // would differ from what was held before.
        std::transform(t.code.begin(), t.code.end(), other.begin(), [](std::uint8_t b) { return b ^ 0xA5; });
        t.useFirmware(other, c.version);

        Recorder rec;
        rec.allowOlder = c.answer;
        const UpdaterResult r = Updater(link, {}, trust(c.allowDowngrade), rec).run(t.job);
        EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << r.message << "\n" << rec.all();
        // Must stop on a mismatch because asked[0] is read next. It also shows that permission
        // given beforehand, an equal version or a newer one leads to no question.
        ASSERT_EQ(rec.asked.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(rec.asked[0].held, 5u);
            EXPECT_EQ(rec.asked[0].offered, 3u);
            EXPECT_EQ(rec.asked[0].file, kFirmwareFileName);
        }
        // Holds for both outcomes: after a success the new firmware has its record, and after a
        // refusal the record of version 5 has not been touched.
        EXPECT_TRUE(converter.committed(kBankFirmware)) << c.what;
        if (c.outcome == Outcome::Success) {
            EXPECT_EQ(converter.firmwareVersion(), c.version) << c.what;
            EXPECT_EQ(t.at(converter, 0x8000, other.size()), other) << c.what;
        } else {
            // Refused before the bank changed: the converter still runs what it held.
            EXPECT_EQ(converter.firmwareVersion(), 5u) << c.what;
            EXPECT_EQ(t.at(converter, 0x8000, held.size()), held) << c.what;
            EXPECT_NE(r.message.find("the converter holds firmware version 5; Sim41508.sim is version 3, an older one"),
                      std::string::npos)
                << r.message;
        }
    }
}

// ---- The simulated converter's own rules ----

struct ConverterBench {
    // A sender at that address and port; `peer` names it for replays from elsewhere.
    BootSender sender(std::uint32_t address, std::uint16_t port) {
        // The returned sender calls back into this bench through `this`, so the bench must outlive
        // it and must not be moved.
        return {[this, address, port](const BootSender::Datagram& d) { return from({address, port}, d); }};
    }
    // The last answer to a datagram.
    std::optional<BootSender::Datagram> from(const sim::Peer& peer, const BootSender::Datagram& d) {
        // The converter is given the bench's own time, which stands still until a test adds to
        // `now`. Timeouts are therefore reached by arithmetic and without waiting.
        auto answers = converter.handle(d, peer, now);
        if (answers.empty()) return std::nullopt;
        // One datagram can release several answers. Only the last is returned here, so tests that
        // care about all of them call handle() directly.
        return std::move(answers.back());
    }
    std::vector<std::uint8_t> memory(std::uint32_t address, std::size_t n) const {
        const auto m = converter.memory().subspan(address, n);
        return {m.begin(), m.end()};
    }
    std::int64_t now = 0;
    // Declared before the converter, because members are initialised in that order and the
    // converter is built from this one. The idle limit of 1000 ms is the number the timing tests
    // count with.
    sim::ConverterConfig config = [] {
        sim::ConverterConfig c = converterConfig();
        c.idleTimeoutMs = 1000;
        return c;
    }();
    sim::SimulatedConverter converter{config};
};

using R = boot::Result;
// 600 bytes are more than one block of 512, so each load needs two writes, of 512 and 88 bytes.
const std::vector<std::uint8_t> kCode(600, 0x5A);

// The signed header of a firmware file for `code`.
std::vector<std::uint8_t> headerOf(const std::vector<std::uint8_t>& code, std::uint32_t version = 5,
                                   const SigningKey& key = makerKey()) {
    // Builds and signs a complete file and keeps its header. The signature inside depends on the
    // code, so the header fits only the exact bytes passed in.
    const auto file = makeFirmwareFile(0x8000, code, version, key);
    return {file.begin(), file.begin() + kFirmwareHeaderSize};
}

// A firmware of 600 bytes loaded and committed by `a`.
void loadFirmware(BootSender& a, std::uint32_t session, const std::vector<std::uint8_t>& code = kCode) {
    // The order here is the protocol's, and other tests rely on it: in the list of datagrams sent,
    // number 3 is the Erase and the last one is the Finish. `code` must hold at least 512 bytes. A
    // failing ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, static_cast<std::uint32_t>(code.size()), session), R::Ok);
    ASSERT_EQ(a.prove("CODE-OTHER"), R::Ok);
    ASSERT_EQ(a.manifest(headerOf(code)), R::Ok);
    ASSERT_EQ(a.erase(0, static_cast<std::uint32_t>(code.size())), R::Ok);
    ASSERT_EQ(a.write(0, {code.begin(), code.begin() + 512}), R::Ok);
    ASSERT_EQ(a.write(512, {code.begin() + 512, code.end()}), R::Ok);
    ASSERT_EQ(a.finish(code), R::Ok);
}

TEST(SimulatedConverter, SessionBelongsToItsSenderAndNobodyElseChangesIt) {
    ConverterBench b;
    // Both senders share the address and differ only in the port, so the port has to be part of
    // what identifies the owner of a session.
    BootSender a = b.sender(0x7F000001, 40001), rogue = b.sender(0x7F000001, 40002);
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, 600, 11), R::Ok);
    // A second Open, right code or not, while the challenge or the session runs: busy, nothing changes.
    EXPECT_EQ(rogue.open(kBankFirmware, 0x8000, 600, 99), R::Busy);
    ASSERT_EQ(a.prove("CODE-OTHER"), R::Ok);
    std::vector<std::uint8_t> busyFor;
    // The session number is set by hand, and the Open is asked again as a raw request, because
    // this form also returns the body of the Busy answer.
    rogue.session = 99;
    EXPECT_EQ(rogue.ask(boot::Command::Open, rogue.openPayload, false, &busyFor), R::Busy);
    ASSERT_EQ(busyFor.size(), 4u); // how long the session may last at most
    EXPECT_EQ(rogue.prove("GUESS"), R::NoSession);
    // The rogue knows the session number: still not its session.
    rogue.session = a.session;
    // With the owner's session and sequence numbers the request is right in every field. Only the
    // address it comes from tells it apart.
    rogue.sequence = a.sequence;
    EXPECT_EQ(rogue.erase(0, 600), R::NoSession);
    EXPECT_EQ(rogue.write(0, {1, 2, 3}), R::NoSession);
    // The memory still reads as erased, 0xFF, so none of the refused requests had an effect.
    EXPECT_EQ(b.memory(0x8000, 3), std::vector<std::uint8_t>(3, 0xFF));
    // The owner goes on undisturbed.
    ASSERT_EQ(a.manifest(headerOf(kCode)), R::Ok);
    ASSERT_EQ(a.write(0, {kCode.begin(), kCode.begin() + 512}), R::Ok);
    ASSERT_EQ(a.write(512, {kCode.begin() + 512, kCode.end()}), R::Ok);
    EXPECT_EQ(a.finish(kCode), R::Ok);
    EXPECT_TRUE(b.converter.committed(kBankFirmware));
    EXPECT_TRUE(b.converter.applicationRunning());
}

TEST(SimulatedConverter, WrongProofEndsOnlyItsOwnChallenge) {
    ConverterBench b;
    BootSender a = b.sender(0x7F000001, 40001);
    ASSERT_EQ(a.open(kBankConfiguration, 0x66000, 10496, 5), R::Ok);
    EXPECT_EQ(a.prove("GUESS"), R::AuthenticationRefused);
    // Even a correct code comes too late now. A new try needs a new Open and with it a new nonce,
    // so codes cannot be tried in a row against one challenge.
    EXPECT_EQ(a.prove("CODE-OTHER"), R::NoSession); // the challenge is spent
    EXPECT_EQ(a.erase(0, 16), R::NoSession);
    // A proof made for another range does not open this one.
    ASSERT_EQ(a.open(kBankConfiguration, 0x66000, 10496, 7), R::Ok);
    // The forged payload names a length of 0x12000, up to 0x78000 where the bank ends, while the
    // session was opened for 10496 bytes. The proof is computed over the payload, so it does not
    // match the one the converter received.
    const auto widened = boot::Writer().u32(0x78000).u8(0).u8(kBankConfiguration).u32(0x66000).u32(0x12000).take();
    const boot::Mac other = boot::sessionProof("CODE-OTHER", a.nonce, a.session, widened);
    EXPECT_EQ(a.ask(boot::Command::Prove, {other.begin(), other.end()}), R::AuthenticationRefused);
}

TEST(SimulatedConverter, ReplayedSessionDoesNothing) {
    ConverterBench b;
    BootSender a = b.sender(0x7F000001, 40001);
    loadFirmware(a, 21);
    const std::vector<std::uint8_t> committed = b.memory(0x78100, 13);
    // The same datagrams again, in order, from the same address and a new one.
    for (const sim::Peer peer : {sim::Peer{0x7F000001, 40001}, sim::Peer{0x7F000001, 40009}}) {
        // More than the idle limit of 1000 ms, so nothing of an earlier session is still running
        // and the replayed Open is not answered with Busy.
        b.now += 5000;
        std::vector<R> results;
        // The first replayed datagram is the Open, which anyone may send, and it brings a new
        // nonce. The recorded proof was made for the old nonce and fails, and that ends the
        // challenge; all later datagrams then find no session.
        for (const auto& d : a.sent) results.push_back(BootSender::resultOf(b.from(peer, d)));
        EXPECT_EQ(results[0], R::Ok) << "a fresh challenge";
        EXPECT_EQ(results[1], R::AuthenticationRefused) << "an old proof does not fit it";
        for (std::size_t i = 2; i < results.size(); ++i) EXPECT_EQ(results[i], R::NoSession) << i;
    }
    // The closing record is unchanged, although the replay contained an Erase and both writes.
    EXPECT_EQ(b.memory(0x78100, 13), committed);
    EXPECT_TRUE(b.converter.committed(kBankFirmware));
}

TEST(SimulatedConverter, LateDuplicatesAndOutOfOrderRequestsAreRefused) {
    ConverterBench b;
    BootSender a = b.sender(0x7F000001, 40001);
    loadFirmware(a, 31);
    const std::vector<std::uint8_t> before = b.memory(0x8000, 600);
    // The Erase datagram of that session arrives late, after Finish.
    EXPECT_EQ(BootSender::resultOf(b.from({0x7F000001, 40001}, a.sent[3])), R::NoSession);
    // A Finish whose answer was lost is answered again, unchanged.
    EXPECT_EQ(BootSender::resultOf(b.from({0x7F000001, 40001}, a.sent.back())), R::Ok);
    // Neither the late Erase nor the repeated Finish touched the memory: the first was refused,
    // and the second only had its earlier answer sent again.
    EXPECT_EQ(b.memory(0x8000, 600), before);
    EXPECT_TRUE(b.converter.committed(kBankFirmware));

    ASSERT_EQ(a.open(kBankFirmware, 0x8000, 600, 33), R::Ok);
    ASSERT_EQ(a.prove("CODE-OTHER"), R::Ok);
    ASSERT_EQ(a.manifest(headerOf(kCode)), R::Ok);
    ++a.sequence; // one request skipped
    EXPECT_EQ(a.write(0, {1}), R::OutOfOrder);
    // Takes back two numbers, the one skipped on purpose and the one used by the refused write, so
    // that the next write carries the number the converter is waiting for.
    a.sequence -= 2;
    EXPECT_EQ(b.memory(0x8000, 1), std::vector<std::uint8_t>{0x5A});
    EXPECT_TRUE(b.converter.committed(kBankFirmware)) << "nothing was written yet";
    // The first write that is carried out clears the closing record before it changes the bank. A
    // load broken off from here on leaves a bank that does not count as committed.
    ASSERT_EQ(a.write(0, {1}), R::Ok);
    EXPECT_EQ(BootSender::resultOf(b.from({0x7F000001, 40001}, a.sent.back())), R::Ok) << "a repeated write";
    EXPECT_FALSE(b.converter.committed(kBankFirmware)) << "the record goes before the first write";
    EXPECT_EQ(b.memory(0x78100, 13), std::vector<std::uint8_t>(13, 0xFF));
}

TEST(SimulatedConverter, WindowCarriesOutRequestsInOrderAndNothingAfterFinish) {
    ConverterBench b;
    const sim::Peer peer{0x7F000001, 40001};
    BootSender a = b.sender(peer.address, peer.port);
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, 600, 61, 4), R::Ok);
    std::vector<std::uint8_t> settled;
    // Done by hand instead of through prove(), because the body of the answer is wanted: it states
    // the limits that apply to the session.
    ASSERT_EQ(a.ask(boot::Command::Prove,
                    [&] {
                        const auto mac = boot::sessionProof("CODE-OTHER", a.nonce, a.session, a.openPayload);
                        return std::vector<std::uint8_t>(mac.begin(), mac.end());
                    }(),
                    false, &settled),
              R::Ok);
    EXPECT_EQ(settled, boot::Writer().u16(1024).u32(boot::kMemorySize).u8(4).take()) << "blocks, memory, window";
    ASSERT_EQ(a.manifest(headerOf(kCode)), R::Ok);
    std::vector<std::uint32_t> written;
    b.converter.changed = [&](std::uint32_t address, std::size_t) { written.push_back(address); };
    // Requests numbered ahead of the next one, each sent once, answers gathered.
    const std::uint16_t n = a.sequence + 1;
    // Builds a datagram without going through the sender, so its sequence counter stays where it
    // was and `n` remains a fixed base for all numbers below.
    auto request = [&](std::uint16_t sequence, boot::Command command, std::vector<std::uint8_t> payload) {
        return boot::encode({static_cast<std::uint8_t>(command), sequence, a.session, std::move(payload)});
    };
    auto write = [&](std::uint16_t sequence, std::uint32_t offset, std::vector<std::uint8_t> data) {
        return request(sequence, boot::Command::Write,
                       boot::Writer().u32(offset).u16(static_cast<std::uint32_t>(data.size())).bytes(data).take());
    };
    auto fill = [](std::uint8_t byte) { return std::vector<std::uint8_t>(100, byte); };
    std::vector<std::uint8_t> missing; // what the last Held answer names
    using Answers = std::vector<std::pair<std::uint16_t, R>>;
    // Hands in one datagram and returns every answer to it, in order, with number and result.
    // `missing` keeps the body of the latest Held answer and is left alone by the others.
    auto results = [&](const BootSender::Datagram& d) {
        Answers out;
        for (const auto& answer : b.converter.handle(d, peer, b.now)) {
            std::vector<std::uint8_t> body;
            out.emplace_back(boot::decode(answer)->sequence, BootSender::resultOf(answer, &body));
            if (out.back().second == R::Held) missing = body;
        }
        return out;
    };
    // Two writes ahead of the next: held, nothing written; one beyond the window: refused.
    EXPECT_EQ(results(write(n + 2, 200, fill(0x33))), (Answers{{n + 2, R::Held}}));
    EXPECT_EQ(results(write(n + 1, 100, fill(0x22))), (Answers{{n + 1, R::Held}}));
    // The copy carries other bytes, 0x99 instead of 0x22. The later check of the memory finds
    // 0x22, so the first version of a held request is the one that stays.
    EXPECT_EQ(results(write(n + 1, 100, fill(0x99))), (Answers{{n + 1, R::Held}})) << "a copy changes nothing";
    // A Held answer names the number that is missing, so the updater can resend that one request
    // without waiting for a timeout.
    EXPECT_EQ(missing, boot::Writer().u16(n).take());
    // A window of 4 starting at the awaited n covers n to n + 3, which puts n + 4 just outside.
    EXPECT_EQ(results(write(n + 4, 400, fill(0x55))), (Answers{{n + 4, R::OutOfOrder}}));
    EXPECT_TRUE(written.empty());
    // The missing one comes: all three are carried out, in order.
    EXPECT_EQ(results(write(n, 0, fill(0x11))), (Answers{{n, R::Ok}, {n + 1, R::Ok}, {n + 2, R::Ok}}));
    // The first change is at 0x78100: the closing record goes before any byte of the bank. The
    // three writes then follow by sequence number, although they arrived in the order n + 2, n +
    // 1, n.
    EXPECT_EQ(written, (std::vector<std::uint32_t>{0x78100, 0x8000, 0x8000 + 100, 0x8000 + 200}));
    EXPECT_EQ(b.memory(0x8000 + 100, 100), fill(0x22));
    // A late copy of an earlier write is answered again and writes nothing, even over a later one.
    EXPECT_EQ(results(write(n + 3, 0, fill(0x44))), (Answers{{n + 3, R::Ok}}));
    // The repeated request is answered from what is remembered and not carried out. Otherwise 0x11
    // would replace the 0x44 that a later write has put at the same place.
    EXPECT_EQ(results(write(n, 0, fill(0x11))), (Answers{{n, R::Ok}}));
    EXPECT_EQ(b.memory(0x8000, 100), fill(0x44));
    // The signed code goes in; a write that waits behind Finish is dropped with the session,
    // and never written.
    EXPECT_EQ(results(write(n + 4, 0, {kCode.begin(), kCode.begin() + 512})), (Answers{{n + 4, R::Ok}}));
    // The two writes cover all 600 bytes, so none of the fill patterns above is left when Finish
    // compares the memory with the CRC.
    EXPECT_EQ(results(write(n + 5, 512, {kCode.begin() + 512, kCode.end()})), (Answers{{n + 5, R::Ok}}));
    // n + 6 is still missing, so this write waits. It would change bytes from 500 on, which would
    // show in the last comparison of the memory.
    EXPECT_EQ(results(write(n + 7, 500, fill(0x66))), (Answers{{n + 7, R::Held}}));
    EXPECT_EQ(missing, boot::Writer().u16(n + 6).take());
    const auto finish =
        request(n + 6, boot::Command::Finish, boot::Writer().u32(boot::crc32(kCode)).u8(0x0B).u8(0).take());
    EXPECT_EQ(results(finish), (Answers{{n + 6, R::Ok}}));
    EXPECT_TRUE(b.converter.committed(kBankFirmware));
    EXPECT_EQ(results(write(n + 7, 500, fill(0x66))), (Answers{{n + 7, R::NoSession}}));
    EXPECT_EQ(results(write(n + 3, 0, fill(0x44))), (Answers{{n + 3, R::NoSession}})) << "only Finish is answered again";
    // The answer to Finish stays available after the session has ended, so an updater that missed
    // it can still learn that the load succeeded.
    EXPECT_EQ(results(finish), (Answers{{n + 6, R::Ok}}));
    EXPECT_EQ(b.memory(0x8000, 600), kCode);
}

TEST(SimulatedConverter, BlocksBelowTheLeastAreRefusedAndTheWindowIsTheSmaller) {
    ConverterBench b;
    BootSender a = b.sender(0x7F000001, 40001);
    EXPECT_EQ(a.open(kBankConfiguration, 0x66000, 10496, 71, 16, 63), R::BadRequest);
    EXPECT_EQ(a.open(kBankConfiguration, 0x66000, 10496, 73, 0, 64), R::BadRequest) << "no window at all";
    // The converter's own limits win over larger asks.
    b.config.maxWindow = 8;
    b.config.maxBlock = 512;
    for (const auto& [window, block, settled] :
         std::vector<std::tuple<std::uint8_t, std::uint16_t, std::vector<std::uint8_t>>>{
             {255, 1024, boot::Writer().u16(512).u32(boot::kMemorySize).u8(8).take()},
             {3, 64, boot::Writer().u16(64).u32(boot::kMemorySize).u8(3).take()}}) {
        sim::SimulatedConverter limited(b.config);
        // This sender is wired to the converter of the current round. Its time stays at 0, so no
        // timeout plays a part.
        BootSender c{[&](const BootSender::Datagram& d) -> std::optional<BootSender::Datagram> {
            auto answers = limited.handle(d, {0x7F000001, 40002}, 0);
            if (answers.empty()) return std::nullopt;
            return answers.back();
        }};
        ASSERT_EQ(c.open(kBankConfiguration, 0x66000, 10496, 75, window, block), R::Ok);
        const auto mac = boot::sessionProof("CODE-OTHER", c.nonce, c.session, c.openPayload);
        std::vector<std::uint8_t> body;
        ASSERT_EQ(c.ask(boot::Command::Prove, {mac.begin(), mac.end()}, false, &body), R::Ok);
        EXPECT_EQ(body, settled);
        // The block size comes little-endian: the bytes 0x00 and 0x02 give 0x200, which is 512.
        // Reading it from the answer makes the next two lines test the limit that the converter
        // itself announced.
        const std::size_t settledBlock = body.at(0) | body.at(1) << 8;
        EXPECT_EQ(c.write(0, std::vector<std::uint8_t>(settledBlock, 0)), R::Ok);
        EXPECT_EQ(c.write(0, std::vector<std::uint8_t>(settledBlock + 1, 0)), R::BadRequest) << "a block beyond it";
    }
}

// Sent by hand, past the updater's own check: the converter commits only the maker's firmware.
TEST(SimulatedConverter, FirmwareIsCommittedOnlyWithTheMakersSignature) {
    std::vector<std::uint8_t> changed = kCode;
    changed[300] ^= 0x10;
    // Raises the version and repairs the header CRC over the first 24 bytes. The code is
    // untouched, so its CRC stays right and only the signature still contradicts the new version.
    const auto raised = [] {
        std::vector<std::uint8_t> h = headerOf(kCode);
        h[20] = 9; // the version
        const std::uint32_t crc = boot::crc32(std::span(h).first(24));
        for (int i = 0; i < 4; ++i)
            h[24 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        return h;
    }();
    std::vector<std::uint8_t> format1 = format1File(0x8000, kCode);
    // Brought to the length of a current header, so that the refusal is about the format and not
    // about a wrong size.
    format1.resize(kFirmwareHeaderSize);
    // Properly signed, but for 601 bytes, while the session below is opened for 600. The header
    // must describe exactly the range that was opened.
    std::vector<std::uint8_t> otherRange = makeFirmwareFile(0x8000, std::vector<std::uint8_t>(601, 0x5A), 5, makerKey());
    otherRange.resize(kFirmwareHeaderSize);
    const struct {
        const char* what;
        std::vector<std::uint8_t> header, code;
        // The expected result of the two deciding requests. A signature covers the code, which is
        // complete only at Finish, so forged rows pass the manifest and fail there; headers of the
        // wrong format or range are already refused at the manifest.
        R manifest, finish;
    } cases[] = {
        {"the maker's firmware", headerOf(kCode), kCode, R::Ok, R::Ok},
        {"one code byte changed (its CRC sent for what was sent)", headerOf(kCode), changed, R::Ok,
         R::FirmwareRefused},
        {"the header's version raised, its CRC mended", raised, kCode, R::Ok, R::FirmwareRefused},
        {"signed with another key", headerOf(kCode, 5, otherKey()), kCode, R::Ok, R::FirmwareRefused},
        {"a header of the old format", format1, kCode, R::FirmwareRefused, R::OutOfOrder},
        {"a header for another range", otherRange, kCode, R::FirmwareRefused, R::OutOfOrder},
    };
    for (const auto& c : cases) {
        ConverterBench b;
        BootSender a = b.sender(0x7F000001, 40001);
        // Puts a committed firmware of other bytes, 0x33, into the bank first. Its version equals
        // that of the new headers, so the rule about older versions does not interfere.
        loadFirmware(a, 61, std::vector<std::uint8_t>(600, 0x33)); // version 5 held
        const std::vector<std::uint8_t> held = b.memory(0x8000, 600), record = b.memory(0x78100, 13);
        ASSERT_EQ(a.open(kBankFirmware, 0x8000, 600, 63), R::Ok);
        ASSERT_EQ(a.prove("CODE-OTHER"), R::Ok);
        EXPECT_EQ(a.manifest(c.header), c.manifest) << c.what;
        if (c.manifest == R::Ok) {
            ASSERT_EQ(a.write(0, {c.code.begin(), c.code.begin() + 512}), R::Ok) << c.what;
            ASSERT_EQ(a.write(512, {c.code.begin() + 512, c.code.end()}), R::Ok) << c.what;
        } else {
            EXPECT_EQ(a.write(0, {c.code.begin(), c.code.begin() + 512}), R::OutOfOrder) << c.what;
            EXPECT_EQ(b.memory(0x8000, 600), held) << c.what;
            EXPECT_EQ(b.memory(0x78100, 13), record) << c.what << ": nothing changed before the manifest";
        }
        EXPECT_EQ(a.finish(c.code), c.finish) << c.what;
        // After a refused manifest the earlier firmware is still committed, since nothing was
        // written. After a refused Finish it is not, because the first write had already cleared
        // the record.
        EXPECT_EQ(b.converter.committed(kBankFirmware), c.finish == R::Ok || c.manifest != R::Ok) << c.what;
        // Stays 5 in each row, also for the header raised to 9: a version is not taken over from a
        // header whose signature fails.
        EXPECT_EQ(b.converter.firmwareVersion(), 5u) << c.what;
        EXPECT_EQ(b.converter.applicationRunning(), c.finish == R::Ok) << c.what;
    }
}

TEST(SimulatedConverter, ManifestComesFirstAndOnlyInFirmwareSessions) {
    ConverterBench b;
    BootSender a = b.sender(0x7F000001, 40001);
    loadFirmware(a, 71);
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, 600, 73), R::Ok);
    ASSERT_EQ(a.prove("CODE-OTHER"), R::Ok);
    // The session is proven and yet refuses to erase or write, since the converter has not been
    // told which firmware is coming. The refusals do not end the session.
    EXPECT_EQ(a.erase(0, 600), R::OutOfOrder);
    EXPECT_EQ(a.write(0, {1, 2}), R::OutOfOrder);
    EXPECT_TRUE(b.converter.committed(kBankFirmware)) << "nothing changes before the manifest";
    const std::vector<std::uint8_t> header = headerOf(kCode);
    // A shortened header is refused as malformed and does not count as the session's one manifest,
    // so the complete header is accepted directly afterwards.
    EXPECT_EQ(a.manifest(std::span(header).first(91)), R::BadRequest);
    ASSERT_EQ(a.manifest(headerOf(kCode)), R::Ok);
    EXPECT_EQ(a.manifest(headerOf(kCode)), R::OutOfOrder) << "one manifest per session";
    // A configuration session takes none.
    ConverterBench c;
    BootSender d = c.sender(0x7F000001, 40001);
    ASSERT_EQ(d.open(kBankConfiguration, 0x66000, 10496, 75), R::Ok);
    ASSERT_EQ(d.prove("CODE-OTHER"), R::Ok);
    EXPECT_EQ(d.manifest(headerOf(kCode)), R::BadRequest);
}

TEST(SimulatedConverter, OlderVersionIsRefusedBeforeAnythingChanges) {
    ConverterBench b;
    BootSender a = b.sender(0x7F000001, 40001);
    EXPECT_EQ(b.converter.firmwareVersion(), 0u) << "an erased converter holds none";
    loadFirmware(a, 81); // version 5
    ASSERT_EQ(b.converter.firmwareVersion(), 5u);
    // The version is stored next to its complement, 5 and 0xFFFFFFFA. Erased memory reads 0xFF in
    // both halves and cannot pass for such a pair, which fits the version 0 reported above.
    EXPECT_EQ(b.memory(boot::kFirmwareVersionRecord, 8), boot::Writer().u32(5).u32(~5u).take());
    const std::vector<std::uint8_t> older(600, 0x44);
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, 600, 83), R::Ok);
    ASSERT_EQ(a.prove("CODE-OTHER"), R::Ok);
    std::vector<std::uint8_t> body;
    // The second argument says whether an older version is wanted on purpose. Without it, version
    // 4 against the held 5 ends the session, and the answer names the held version so that the
    // updater can tell the user.
    EXPECT_EQ(a.manifest(headerOf(older, 4), false, &body), R::OlderFirmware);
    EXPECT_EQ(body, boot::Writer().u32(5).take()) << "the version held";
    EXPECT_EQ(a.write(0, {1}), R::NoSession) << "the refusal ends the session";
    EXPECT_EQ(b.memory(0x8000, 600), kCode);
    EXPECT_TRUE(b.converter.committed(kBankFirmware));
    // Asked for on purpose, the older one goes in, and is the version held from then on.
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, 600, 85), R::Ok);
    ASSERT_EQ(a.prove("CODE-OTHER"), R::Ok);
    ASSERT_EQ(a.manifest(headerOf(older, 4), true), R::Ok);
    ASSERT_EQ(a.write(0, {older.begin(), older.begin() + 512}), R::Ok);
    ASSERT_EQ(a.write(512, {older.begin() + 512, older.end()}), R::Ok);
    ASSERT_EQ(a.finish(older), R::Ok);
    // The version held goes down to 4, so from now on version 4 is the measure for what counts as
    // older.
    EXPECT_EQ(b.converter.firmwareVersion(), 4u);
    EXPECT_EQ(b.memory(0x8000, 600), older);
}

TEST(SimulatedConverter, RangesAreCheckedPerBank) {
    const struct {
        const char* what;
        // The ends of the ranges are what counts. 0x77000 + 0x2000 is 0x79000, past the bank's end
        // at 0x78000; 0x8000 + 0x70001 passes it by a single byte; and 0x50000 + 0x200 lies inside
        // the firmware bank but covers the record at 0x50100.
        std::uint8_t bank;
        std::uint32_t start, length;
        R result;
    } cases[] = {
        {"configuration at address 0", kBankConfiguration, 0, 16, R::OutOfRange},
        {"configuration over the protection area", kBankConfiguration, 0x77000, 0x2000, R::OutOfRange},
        {"firmware over the configuration's record", kBankFirmware, 0x50000, 0x200, R::OutOfRange},
        {"firmware into the protection area", kBankFirmware, 0x8000, 0x70001, R::OutOfRange},
        {"empty range", kBankFirmware, 0x8000, 0, R::OutOfRange},
        {"unknown bank", 3, 0x8000, 16, R::Unsupported},
        {"the configuration's own range", kBankConfiguration, 0x66000, 10496, R::Ok},
    };
    for (const auto& c : cases) {
        // A new converter for each row, so that a challenge left open by one row cannot turn the
        // next answer into Busy.
        ConverterBench b;
        BootSender a = b.sender(0x7F000001, 40001);
        EXPECT_EQ(a.open(c.bank, c.start, c.length, 41), c.result) << c.what;
    }
    // Within a session, offsets stay inside its range.
    ConverterBench b;
    BootSender a = b.sender(0x7F000001, 40001);
    ASSERT_EQ(a.open(kBankConfiguration, 0x66000, 10496, 43), R::Ok);
    ASSERT_EQ(a.prove("CODE-MSTP"), R::Ok);
    // 10490 + 8 is 10498, two bytes past the 10496 opened. The whole write is refused, and the six
    // bytes that would have fitted are not written either, as the last check shows.
    EXPECT_EQ(a.write(10490, std::vector<std::uint8_t>(8, 0)), R::OutOfRange);
    EXPECT_EQ(a.erase(0, 10497), R::OutOfRange);
    // In 32 bits this sum wraps round to 0x10 and would look like a small range. The check must
    // therefore not rely on offset plus length alone.
    EXPECT_EQ(a.erase(0xFFFFFFF0, 0x20), R::OutOfRange);
    EXPECT_EQ(b.memory(0x66000 + 10490, 8), std::vector<std::uint8_t>(8, 0xFF));
}

TEST(SimulatedConverter, IdleSessionEndsAndAnotherSenderMayOpen) {
    ConverterBench b;
    BootSender a = b.sender(0x7F000001, 40001), next = b.sender(0x7F000001, 40002);
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, 600, 51), R::Ok);
    ASSERT_EQ(a.prove("CODE-OTHER"), R::Ok);
    b.now += 900;
    EXPECT_EQ(next.open(kBankFirmware, 0x8000, 600, 53), R::Busy);
    // Counted even from the other sender's refused Open this is more than the 1000 ms allowed, so
    // the result does not depend on whether that request counted as activity.
    b.now += 1001;
    EXPECT_EQ(a.write(0, {1}), R::NoSession);
    EXPECT_EQ(next.open(kBankFirmware, 0x8000, 600, 53), R::Ok);
}

TEST(SimulatedConverter, OtherVersionsAndMalformedDatagramsAreRefused) {
    ConverterBench b;
    boot::Packet old{0x01, 1, 77, {1, 2, 3}};
    // The packet is otherwise well formed and gets a correct CRC from encode(), so the version is
    // the only thing to object to.
    old.version = 1;
    const auto answer = b.from({1, 2}, boot::encode(old));
    ASSERT_TRUE(answer);
    const auto p = boot::decode(*answer);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->version, boot::kVersion);
    // The answer is sent in the converter's own version and carries that number after the result,
    // so an older sender can learn what is spoken here.
    EXPECT_EQ(p->payload, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(R::VersionRefused), boot::kVersion}));
    // Three bytes are too few for header and CRC. Such a datagram gets no answer at all, unlike
    // one that decodes but asks for something refused.
    EXPECT_TRUE(b.converter.handle(std::vector<std::uint8_t>{'T', 'B', 2}, {1, 2}, 0).empty());
}

TEST(BootProtocol, SessionProofIsTheStandardHmac) {
    // RFC 4231, test case 2: key "Jefe", data "what do ya want for nothing?". The proof's
    // message is the nonce, then the session number and the Open payload.
    const std::string data = "what do ya want for nothing?";
    // The text has 28 bytes. The first 24 are passed as the nonce and the last four as the session
    // number, 69 6E 67 3F read as 0x3F676E69, with an empty Open payload, so that the joined
    // message is the standard's.
    const std::vector<std::uint8_t> all(data.begin(), data.end());
    // The last four bytes, "ing?", are the session number read little-endian.
    const boot::Mac direct = boot::sessionProof("Jefe", std::span(all).first(24), 0x3F676E69u, {});
    const std::vector<std::uint8_t> expected = {0x5b, 0xdc, 0xc1, 0x46, 0xbf, 0x60, 0x75, 0x4e, 0x6a, 0x04, 0x24,
                                                0x26, 0x08, 0x95, 0x75, 0xc7, 0x5a, 0x00, 0x3f, 0x08, 0x9d, 0x27,
                                                0x39, 0x83, 0x9d, 0xec, 0x58, 0xb9, 0x64, 0xec, 0x38, 0x43};
    EXPECT_EQ(std::vector<std::uint8_t>(direct.begin(), direct.end()), expected);
    EXPECT_TRUE(boot::sameMac(direct, expected));
    std::vector<std::uint8_t> other = expected;
    // The difference is put into the last of the 32 bytes, so a comparison that stopped early
    // would miss it.
    other[31] ^= 1;
    EXPECT_FALSE(boot::sameMac(direct, other));
}

} // namespace
