// A small ZIP reader for the files users bring in (statements of several days, export workbooks).
// The central directory names the members; deflated data goes through the platform's raw-deflate
// stream. Checksums are not compared and the 64-bit extensions are not read.

export type ZipErrorMessage = "not a zip file" | "damaged zip file" | "unsupported compression" | "member too large";

export class ZipError extends Error {
  constructor(message: ZipErrorMessage) {
    super(message);
    this.name = "ZipError";
  }
}

export interface ZipEntryInfo {
  method: number;
  /** From the central directory: local headers of streamed archives leave it 0. */
  compressedSize: number;
  localOffset: number;
}

export interface ZipMember {
  name: string;
  bytes: Uint8Array;
}

const LOCAL_HEADER = 0x04034b50;
const DIRECTORY_RECORD = 0x02014b50;
const END_RECORD = 0x06054b50;
const END_RECORD_SIZE = 22;
const MAX_COMMENT = 65_535;
const STORED = 0;
const DEFLATED = 8;

/** Little-endian reads that refuse to go beyond the end of the bytes. */
function reader(bytes: Uint8Array) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const within = (offset: number, length: number) => {
    if (offset < 0 || offset + length > bytes.length) throw new ZipError("damaged zip file");
  };
  return {
    u16: (offset: number) => (within(offset, 2), view.getUint16(offset, true)),
    u32: (offset: number) => (within(offset, 4), view.getUint32(offset, true)),
    slice: (offset: number, length: number) => (within(offset, length), bytes.subarray(offset, offset + length)),
  };
}

export function isZip(bytes: Uint8Array): boolean {
  return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04;
}

/** The end record is searched from the back, over the longest comment it may carry. */
function findEndRecord(bytes: Uint8Array): number {
  const read = reader(bytes);
  const last = bytes.length - END_RECORD_SIZE;
  for (let offset = last; offset >= Math.max(0, last - MAX_COMMENT); offset -= 1) {
    if (read.u32(offset) === END_RECORD) return offset;
  }
  throw new ZipError("not a zip file");
}

const utf8 = new TextDecoder("utf-8");

/** The members in directory order; a name listed twice keeps its first place and its last facts. */
export function readZipDirectory(bytes: Uint8Array): Map<string, ZipEntryInfo> {
  const read = reader(bytes);
  const end = findEndRecord(bytes);
  const count = read.u16(end + 10);
  let offset = read.u32(end + 16);
  const entries = new Map<string, ZipEntryInfo>();
  for (let index = 0; index < count; index += 1) {
    if (read.u32(offset) !== DIRECTORY_RECORD) throw new ZipError("damaged zip file");
    const nameLength = read.u16(offset + 28);
    const extraLength = read.u16(offset + 30);
    const commentLength = read.u16(offset + 32);
    const name = utf8.decode(read.slice(offset + 46, nameLength));
    entries.set(name, { method: read.u16(offset + 10), compressedSize: read.u32(offset + 20), localOffset: read.u32(offset + 42) });
    offset += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

/** Inflates chunk by chunk, so that a member swelling past the caller's limit stops there. */
async function inflateRaw(data: Uint8Array, maxSize: number): Promise<Uint8Array> {
  const stream = new Blob([data as Uint8Array<ArrayBuffer>]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (const streamReader = stream.getReader(); ; ) {
    const { done, value } = await streamReader.read();
    if (done) break;
    size += value.length;
    if (size > maxSize) {
      await streamReader.cancel();
      throw new ZipError("member too large");
    }
    chunks.push(value);
  }
  const joined = new Uint8Array(size);
  let offset = 0;
  for (const chunk of chunks) {
    joined.set(chunk, offset);
    offset += chunk.length;
  }
  return joined;
}

/** A member's bytes; one beyond `maxSize` bytes (when given) fails with "member too large". */
export async function readZipEntry(bytes: Uint8Array, info: ZipEntryInfo, maxSize = Number.POSITIVE_INFINITY): Promise<Uint8Array> {
  const read = reader(bytes);
  if (read.u32(info.localOffset) !== LOCAL_HEADER) throw new ZipError("damaged zip file");
  const start = info.localOffset + 30 + read.u16(info.localOffset + 26) + read.u16(info.localOffset + 28);
  const data = bytes.subarray(start, Math.min(start + info.compressedSize, bytes.length));
  if (info.method === STORED) {
    if (data.length > maxSize) throw new ZipError("member too large");
    return data.slice();
  }
  if (info.method === DEFLATED) return inflateRaw(data, maxSize);
  throw new ZipError("unsupported compression");
}

/** Every member that is no folder, read one after the other. */
export async function unzipFiles(bytes: Uint8Array): Promise<ZipMember[]> {
  const members: ZipMember[] = [];
  for (const [name, info] of readZipDirectory(bytes)) {
    if (name.endsWith("/")) continue;
    members.push({ name, bytes: await readZipEntry(bytes, info) });
  }
  return members;
}
