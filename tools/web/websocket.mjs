// The client side of a WebSocket (RFC 6455) to the DevTools endpoint, over a plain TCP socket:
// Node 18 (Debian's) has no WebSocket of its own, and Node's experimental one drops messages of
// more than a few megabytes. Text messages only, as the protocol uses; pings are answered.
//   const ws = await connectWebSocket('ws://127.0.0.1:PORT/devtools/browser/ID');
//   ws.onmessage = (text) => ...; ws.onclose = () => ...; ws.send(text); ws.isOpen(); ws.close();
import { randomBytes } from 'node:crypto';
import { connect } from 'node:net';

const kText = 1, kContinuation = 0, kClose = 8, kPing = 9, kPong = 10;

export function connectWebSocket(url) {
  const { hostname, port, pathname, search } = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = connect(Number(port), hostname);
    let buffered = Buffer.alloc(0);
    let ws = null;
    socket.on('error', (error) => (ws ? ws.fail(error) : reject(new Error(`no DevTools connection to ${url}: ${error.message}`))));
    socket.on('connect', () => {
      socket.write(`GET ${pathname}${search} HTTP/1.1\r\nHost: ${hostname}:${port}\r\nUpgrade: websocket\r\n` +
        `Connection: Upgrade\r\nSec-WebSocket-Key: ${randomBytes(16).toString('base64')}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
    });
    socket.on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      if (!ws) {
        const end = buffered.indexOf('\r\n\r\n');
        if (end < 0) return;
        const status = buffered.toString('latin1', 0, buffered.indexOf('\r\n'));
        if (!/^HTTP\/1\.1 101/.test(status)) {
          socket.destroy();
          reject(new Error(`no DevTools connection to ${url}: ${status}`));
          return;
        }
        buffered = buffered.subarray(end + 4);
        ws = new WebSocketClient(socket);
        resolve(ws);
      }
      buffered = ws.receive(buffered);
    });
    socket.on('close', () => ws?.closed());
  });
}

class WebSocketClient {
  constructor(socket) {
    this.socket = socket;
    this.open = true;
    this.pieces = [];  // a fragmented message so far
    this.onmessage = () => {};
    this.onclose = () => {};
  }

  isOpen() {
    return this.open;
  }

  send(text) {
    this.sendFrame(kText, Buffer.from(text));
  }

  close() {
    if (this.open) this.sendFrame(kClose, Buffer.alloc(0));
    this.socket.end();
    this.open = false;
  }

  // Client frames are masked (the standard requires it).
  sendFrame(opcode, payload) {
    if (!this.open) return;
    const length = payload.length;
    const header = length < 126 ? Buffer.alloc(2) : length < 65536 ? Buffer.alloc(4) : Buffer.alloc(10);
    header[0] = 0x80 | opcode;
    if (length < 126) {
      header[1] = 0x80 | length;
    } else if (length < 65536) {
      header[1] = 0x80 | 126;
      header.writeUInt16BE(length, 2);
    } else {
      header[1] = 0x80 | 127;
      header.writeBigUInt64BE(BigInt(length), 2);
    }
    const mask = randomBytes(4);
    const masked = Buffer.alloc(length);
    for (let i = 0; i < length; ++i) masked[i] = payload[i] ^ mask[i & 3];
    this.socket.write(Buffer.concat([header, mask, masked]));
  }

  // Takes the whole frames at the start of `data` and returns what is left of it.
  receive(data) {
    for (;;) {
      if (data.length < 2) return data;
      const opcode = data[0] & 0x0f, fin = (data[0] & 0x80) !== 0;
      let length = data[1] & 0x7f, at = 2;
      if (length === 126) {
        if (data.length < 4) return data;
        length = data.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (data.length < 10) return data;
        length = Number(data.readBigUInt64BE(2));
        at = 10;
      }
      if (data[1] & 0x80) at += 4;  // a server does not mask; skipped if it does
      if (data.length < at + length) return data;
      const payload = data.subarray(at, at + length);
      data = data.subarray(at + length);
      if (opcode === kText || opcode === kContinuation) {
        this.pieces.push(Buffer.from(payload));
        if (fin) {
          const text = Buffer.concat(this.pieces).toString('utf8');
          this.pieces = [];
          this.onmessage(text);
        }
      } else if (opcode === kPing) {
        this.sendFrame(kPong, payload);
      } else if (opcode === kClose) {
        this.close();
      } else if (opcode !== kPong) {
        this.fail(new Error(`unexpected WebSocket frame ${opcode}`));
      }
    }
  }

  fail(error) {
    console.error(`DevTools connection: ${error.message}`);
    this.socket.destroy();
    this.open = false;
  }

  closed() {
    this.open = false;
    this.onclose();
  }
}
