// The server side of the identity provider's SRP-6a variant: verifiers, B, and the check of the
// client's PASSWORD_CLAIM_SIGNATURE.
import { createHash, createHmac, hkdfSync, randomBytes, timingSafeEqual } from "node:crypto";

const N_HEX =
  "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD" +
  "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED" +
  "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F" +
  "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B" +
  "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF6955817183995497CEA956AE515D2261898FA0510" +
  "15728E5A8AAAC42DAD33170D04507A33A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7" +
  "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864D87602733EC86A64521F2B18177B200C" +
  "BBE117577A615D6C770988C0BAD946E208E24FA074E5AB3143DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF";

export const N = BigInt("0x" + N_HEX);
const g = 2n;

function modPow(base: bigint, exponent: bigint, modulus: bigint): bigint {
  let result = 1n;
  let b = ((base % modulus) + modulus) % modulus;
  let e = exponent;
  while (e > 0n) {
    if (e & 1n) result = (result * b) % modulus;
    b = (b * b) % modulus;
    e >>= 1n;
  }
  return result;
}

function padHex(n: bigint): string {
  let hex = n.toString(16);
  if (hex.length % 2 === 1) hex = "0" + hex;
  else if (/^[89a-f]/.test(hex)) hex = "00" + hex;
  return hex;
}

function sha256Hex(data: Buffer | string): string {
  return createHash("sha256").update(data).digest("hex");
}

function hexHash(hex: string): string {
  return sha256Hex(Buffer.from(hex, "hex"));
}

const k = BigInt("0x" + hexHash("00" + N_HEX + "02"));

function privateKey(poolName: string, userId: string, password: string, saltHex: string): bigint {
  const inner = sha256Hex(`${poolName}${userId}:${password}`);
  return BigInt("0x" + hexHash(padHex(BigInt("0x" + saltHex)) + inner));
}

export interface Verifier {
  salt: string;
  verifier: bigint;
}

export function makeVerifier(poolName: string, userId: string, password: string): Verifier {
  const salt = randomBytes(16).toString("hex");
  return { salt, verifier: modPow(g, privateKey(poolName, userId, password, salt), N) };
}

export interface ServerExchange {
  b: bigint;
  B: bigint;
  A: bigint;
}

// Undefined when A is not a usable public value.
export function startExchange(verifier: bigint, aHex: string): ServerExchange | undefined {
  if (!/^[0-9a-fA-F]+$/.test(aHex)) return undefined;
  const A = BigInt("0x" + aHex);
  if (A % N === 0n) return undefined;
  const b = BigInt("0x" + randomBytes(128).toString("hex")) % N;
  const B = (k * verifier + modPow(g, b, N)) % N;
  return { b, B, A };
}

export function bHex(exchange: ServerExchange): string {
  return exchange.B.toString(16);
}

export interface Claim {
  poolName: string;
  userId: string;
  secretBlock: Buffer;
  timestamp: string;
  signature: string;
}

export function claimIsValid(verifier: bigint, exchange: ServerExchange, claim: Claim): boolean {
  const u = BigInt("0x" + hexHash(padHex(exchange.A) + padHex(exchange.B)));
  const S = modPow(exchange.A * modPow(verifier, u, N), exchange.b, N);
  const key = Buffer.from(
    hkdfSync("sha256", Buffer.from(padHex(S), "hex"), Buffer.from(padHex(u), "hex"), "Caldera Derived Key", 16),
  );
  const expected = createHmac("sha256", key)
    .update(
      Buffer.concat([
        Buffer.from(claim.poolName),
        Buffer.from(claim.userId),
        claim.secretBlock,
        Buffer.from(claim.timestamp),
      ]),
    )
    .digest();
  const given = Buffer.from(claim.signature, "base64");
  return given.length === expected.length && timingSafeEqual(given, expected);
}
