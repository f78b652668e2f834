/*
 * Builds boot requests by hand and reads back their result codes, so that a test decides the
 * session, the sequence number and the order of the datagrams. The request methods end in `ask`,
 * which encodes, records and sends one datagram through `transport`, so that function must be set
 * first. `open` has to come before `prove`, because it stores the nonce and the payload that the
 * proof is computed from.
 */
#pragma once

#include "update/BootProtocol.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One sender's side of the boot protocol, request by request: a second updater, a rogue or a
// recorder whose datagrams are replayed. `transport` delivers a datagram and gives the answer.
struct BootSender {
    using Datagram = std::vector<std::uint8_t>;
    std::function<std::optional<Datagram>(const Datagram&)> transport;
    std::uint32_t session = 0;
    std::uint16_t sequence = 0;
    std::vector<Datagram> sent;
    std::vector<std::uint8_t> nonce, openPayload;

    using R = telvari::update::boot::Result;
    using Command = telvari::update::boot::Command;

    static R resultOf(const std::optional<Datagram>& answer, std::vector<std::uint8_t>* body = nullptr) {
        const auto p = answer ? telvari::update::boot::decode(*answer) : std::nullopt;
        // No answer, an undecodable one and an empty payload all become 0xEE, and `body` keeps
        // what it held.
        if (!p || p->payload.empty()) return static_cast<R>(0xEE);
        if (body) body->assign(p->payload.begin() + 1, p->payload.end());
        return static_cast<R>(p->payload[0]);
    }
    // Sends one request (`repeat`: under the last sequence number again) and gives its result.
    R ask(Command command, std::vector<std::uint8_t> payload, bool repeat = false,
          std::vector<std::uint8_t>* body = nullptr) {
        // Open goes out as 1, Prove as 2; a repeat reuses the number, so the peer sees the same
        // session and sequence twice.
        if (!repeat) ++sequence;
        // Recorded before it is sent, so a datagram that gets no answer can be replayed too.
        sent.push_back(telvari::update::boot::encode(
            {static_cast<std::uint8_t>(command), sequence, session, std::move(payload)}));
        return resultOf(transport(sent.back()), body);
    }
    R open(std::uint8_t bank, std::uint32_t start, std::uint32_t length, std::uint32_t newSession,
           std::uint8_t window = 1, std::uint16_t block = 1024) {
        session = newSession;
        sequence = 0;
        openPayload = telvari::update::boot::Writer()
                          .u32(0x78000)
                          .u8(0)
                          .u8(bank)
                          .u32(start)
                          .u32(length)
                          .u16(block)
                          .u8(window)
                          .take();
        return ask(Command::Open, openPayload, false, &nonce);
    }
    R prove(const std::string& code) {
        // The proof takes in the nonce, the session and the payload of the last `open`, so a
        // second `open` makes an earlier proof useless.
        const auto mac = telvari::update::boot::sessionProof(code, nonce, session, openPayload);
        return ask(Command::Prove, {mac.begin(), mac.end()});
    }
    // A firmware session's signed header (the firmware file's first 92 bytes).
    R manifest(std::span<const std::uint8_t> header, bool allowDowngrade = false,
               std::vector<std::uint8_t>* body = nullptr) {
        return ask(Command::Manifest,
                   telvari::update::boot::Writer().bytes(header).u8(allowDowngrade ? 1 : 0).take(), false, body);
    }
    R write(std::uint32_t offset, std::vector<std::uint8_t> data) {
        return ask(Command::Write, telvari::update::boot::Writer()
                                       .u32(offset)
                                       .u16(static_cast<std::uint32_t>(data.size()))
                                       .bytes(data)
                                       .take());
    }
    R erase(std::uint32_t offset, std::uint32_t length) {
        return ask(Command::Erase, telvari::update::boot::Writer().u32(offset).u32(length).take());
    }
    R finish(std::span<const std::uint8_t> whole) {
        // The checksum covers the whole content, not the last block, so `whole` must be what the
        // writes added up to.
        return ask(Command::Finish,
                   telvari::update::boot::Writer().u32(telvari::update::boot::crc32(whole)).u8(0x0B).u8(1).take());
    }
};
