#!/usr/bin/env node
// An independent BACnet/IP stack on 127.0.0.1, for the verify tests.
//   peer.js device --instance N --name NAME [--latin1]
//       plays a device on a free port (printed as "port N"); answers Who-Is and ReadProperty
//       of its Device object until its standard input closes.
//   peer.js client --port N --instance N [--wait-ms MS]
//       sends Who-Is for the instance to 127.0.0.1:N, reads the Device object's properties
//       and prints them as JSON; exit 2 when nothing answers within the wait (8 s).
// The library's own transport would bind its default port and may broadcast; this one binds
// 127.0.0.1 on a free port and refuses any datagram that has no receiver.
'use strict';
const dgram = require('dgram');
const { EventEmitter } = require('events');
const Bacnet = require('@bacnet-js/client').default;
const {
    ApplicationTag, CharacterStringEncoding, ErrorClass, ErrorCode, ObjectType, PropertyIdentifier, Segmentation,
} = require('@bacnet-js/client');

const DEFAULT_PORT = 47808;

class LoopbackTransport extends EventEmitter {
    constructor() {
        super();
        this.ownAddress = { address: '', port: 0 };
        this._socket = dgram.createSocket('udp4');
        this._socket.on('message', (msg, rinfo) =>
            this.emit('message', msg, rinfo.address + (rinfo.port === DEFAULT_PORT ? '' : `:${rinfo.port}`)));
        this._socket.on('error', (err) => this.emit('error', err));
        this._socket.on('listening', () => {
            this.ownAddress = this._socket.address();
            this.emit('listening', this.ownAddress);
        });
    }
    getBroadcastAddress() { return null; }
    getMaxPayload() { return 1482; }
    send(buffer, offset, receiver) {
        if (!receiver) throw new Error('refused: a datagram without a receiver would be a broadcast');
        const [address, port] = receiver.split(':');
        if (!address.startsWith('127.')) throw new Error(`refused: ${address} is not on loopback`);
        this._socket.send(buffer, 0, offset, parseInt(port, 10) || DEFAULT_PORT, address);
    }
    open() { this._socket.bind(0, '127.0.0.1'); }
    close() { this._socket.close(); }
}

function option(name, fallback) {
    const i = process.argv.indexOf(name);
    return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

function openClient() {
    const transport = new LoopbackTransport();
    const client = new Bacnet({ transport, apduTimeout: 2000 });
    return { client, transport };
}

function device() {
    const instance = Number(option('--instance', '1'));
    const name = option('--name', 'peer');
    const encoding = process.argv.includes('--latin1') ? CharacterStringEncoding.ISO_8859_1 : CharacterStringEncoding.UTF_8;
    const { client, transport } = openClient();
    const text = (value) => ({ type: ApplicationTag.CHARACTER_STRING, value, encoding });
    const properties = {
        [PropertyIdentifier.OBJECT_NAME]: text(name),
        [PropertyIdentifier.VENDOR_NAME]: text('Peer Stack'),
        [PropertyIdentifier.MODEL_NAME]: text('peer-device'),
        [PropertyIdentifier.FIRMWARE_REVISION]: text('3.3.2'),
        [PropertyIdentifier.APPLICATION_SOFTWARE_VERSION]: text('1.0'),
        [PropertyIdentifier.PROTOCOL_REVISION]: { type: ApplicationTag.UNSIGNED_INTEGER, value: 22 },
    };
    client.on('whoIs', (content) => {
        const { lowLimit, highLimit } = content.payload;
        if (lowLimit !== undefined && (instance < lowLimit || instance > highLimit)) return;
        client.iAmResponse(content.header.sender, instance, Segmentation.NO_SEGMENTATION, 0);
    });
    client.on('readProperty', (content) => {
        const { objectId, property } = content.payload;
        const sender = content.header.sender;
        if (objectId.type !== ObjectType.DEVICE || objectId.instance !== instance) {
            client.errorResponse(sender, content.service, content.invokeId, ErrorClass.OBJECT, ErrorCode.UNKNOWN_OBJECT);
            return;
        }
        const value = properties[property.id];
        if (!value) {
            client.errorResponse(sender, content.service, content.invokeId, ErrorClass.PROPERTY, ErrorCode.UNKNOWN_PROPERTY);
            return;
        }
        client.readPropertyResponse(sender, content.invokeId, objectId, property, [value]);
    });
    client.on('error', (err) => { console.error(`peer: ${err.message}`); process.exit(3); });
    client.on('listening', () => console.log(`port ${transport.ownAddress.port}`));
    process.stdin.resume();
    process.stdin.on('end', () => { client.close(); process.exit(0); });
}

async function discover() {
    const port = Number(option('--port', '0'));
    const instance = Number(option('--instance', '0'));
    const address = `127.0.0.1:${port}`;
    const { client } = openClient();
    const waitMs = Number(option('--wait-ms', '8000'));
    const giveUp = setTimeout(() => { console.error(`peer: no answer from ${address}`); process.exit(2); }, waitMs);
    await new Promise((resolve) => client.on('listening', resolve));
    const iAm = await new Promise((resolve) => {
        client.on('iAm', (content) => resolve(content));
        // Unicast to the simulator, with an instance range: never the library's broadcast.
        client.whoIs({ address }, { lowLimit: instance, highLimit: instance });
    });
    const device = { type: ObjectType.DEVICE, instance: iAm.payload.deviceId };
    const result = { deviceId: iAm.payload.deviceId, from: iAm.header.sender.address, properties: {} };
    const names = {
        objectName: PropertyIdentifier.OBJECT_NAME,
        vendorName: PropertyIdentifier.VENDOR_NAME,
        modelName: PropertyIdentifier.MODEL_NAME,
        firmwareRevision: PropertyIdentifier.FIRMWARE_REVISION,
        applicationSoftwareVersion: PropertyIdentifier.APPLICATION_SOFTWARE_VERSION,
        protocolRevision: PropertyIdentifier.PROTOCOL_REVISION,
    };
    for (const [key, id] of Object.entries(names)) {
        const answer = await client.readProperty({ address: iAm.header.sender.address }, device, id);
        result.properties[key] = answer.values[0].value;
    }
    // A property the device does not have: the error must reach the caller as an error.
    try {
        await client.readProperty({ address: iAm.header.sender.address }, device, PropertyIdentifier.PRESENT_VALUE);
        result.presentValue = 'answered';
    } catch (err) {
        result.presentValue = `error: ${err.message}`;
    }
    clearTimeout(giveUp);
    console.log(JSON.stringify(result));
    client.close();
}

const mode = process.argv[2];
if (mode === 'device') {
    device();
} else if (mode === 'client') {
    discover().catch((err) => { console.error(`peer: ${err.stack || err}`); process.exit(1); });
} else {
    console.error('usage: peer.js device --instance N --name NAME [--latin1] | client --port N --instance N');
    process.exit(64);
}
