// SRP vectors made by the identity provider's own JavaScript client (amazon-cognito-identity-js):
// its whole USER_SRP_AUTH path runs against a scripted challenge with a fixed secret a and a fixed
// clock, and the PASSWORD_VERIFIER answer it would send is recorded.
//   node srp_vectors.mjs            prints the vectors
//   node srp_vectors.mjs --check F  fails when F differs from what the library gives now
import { createRequire } from "node:module";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";

const require = createRequire(import.meta.url);
const { CognitoUserPool, CognitoUser, AuthenticationDetails } = require("amazon-cognito-identity-js");
const AuthenticationHelper = require("amazon-cognito-identity-js/lib/AuthenticationHelper.js").default;
const BigInteger = require("amazon-cognito-identity-js/lib/BigInteger.js").default;

const RealDate = Date;

// Deterministic filler: hex of chained SHA-256 digests.
function hexOf(seed, bytes) {
  let out = "";
  for (let i = 0; out.length < bytes * 2; i++) out += createHash("sha256").update(`${seed}/${i}`).digest("hex");
  return out.slice(0, bytes * 2);
}

function base64Of(seed, bytes) {
  return Buffer.from(hexOf(seed, bytes), "hex").toString("base64");
}

const cases = [
  {
    name: "plain",
    userId: "user@example.com",
    password: "Correct-horse-1",
    salt: hexOf("salt", 16),
    b: hexOf("b", 384),
    secretBlock: base64Of("sb", 30),
    at: 1700000000,
  },
  {
    name: "salt high bit",
    userId: "ana@example.ch",
    password: "pw",
    salt: "f" + hexOf("salt2", 16).slice(1),
    b: hexOf("b2", 384),
    secretBlock: base64Of("sb2", 31),
    at: 1709251200,
  },
  {
    name: "salt odd length",
    userId: "odd@example.ch",
    password: "pw",
    salt: hexOf("salt3", 16).slice(0, 31),
    b: hexOf("b3", 384),
    secretBlock: base64Of("sb3", 32),
    at: 951782400,
  },
  {
    name: "B leading zero bytes",
    userId: "zero@example.ch",
    password: "pw",
    salt: hexOf("salt4", 16),
    b: "0000" + hexOf("b4", 382),
    secretBlock: base64Of("sb4", 33),
    at: 4107456000,
  },
  {
    name: "B small",
    userId: "small@example.ch",
    password: "pw",
    salt: hexOf("salt5", 16),
    b: "000000000000000000000000000000000000000000000000000000000000abcdef",
    secretBlock: base64Of("sb5", 1),
    at: 4107542400,
  },
  {
    name: "non-ASCII user id and password",
    userId: "zoë.müller@exämple.ch",
    password: "Grüezi-Zürich-€-😀",
    salt: hexOf("salt6", 16),
    b: hexOf("b6", 384),
    secretBlock: base64Of("sb6", 2),
    at: 1582934400,
  },
  {
    name: "user id is a UUID",
    userId: "c5a1f0e2-3b4d-4e6f-8a9b-0c1d2e3f4a5b",
    password: " blank around ",
    salt: hexOf("salt7", 16),
    b: hexOf("b7", 384).toUpperCase(),
    secretBlock: base64Of("sb7", 3),
    at: 0,
  },
  {
    name: "large secret block",
    userId: "big@example.ch",
    password: "pw",
    salt: hexOf("salt8", 16),
    b: hexOf("b8", 384),
    secretBlock: base64Of("sb8", 1000),
    at: 1234567890,
  },
];

const poolId = "eu-central-2_VectorPool";

function withClock(seconds, run) {
  globalThis.Date = class extends RealDate {
    constructor(...args) {
      if (args.length === 0) super(seconds * 1000);
      else super(...args);
    }
  };
  try {
    return run();
  } finally {
    globalThis.Date = RealDate;
  }
}

function signIn(vector, a) {
  const helperProto = AuthenticationHelper.prototype;
  const draw = helperProto.generateRandomSmallA;
  helperProto.generateRandomSmallA = function () {
    return new BigInteger(a, 16).mod(this.N);
  };
  try {
    const pool = new CognitoUserPool({ UserPoolId: poolId, ClientId: "vector-client", Storage: new Map() });
    const sent = {};
    pool.client.request = (operation, body, callback) => {
      sent[operation] = body;
      if (operation === "InitiateAuth") {
        callback(null, {
          ChallengeName: "PASSWORD_VERIFIER",
          ChallengeParameters: {
            USER_ID_FOR_SRP: vector.userId,
            SALT: vector.salt,
            SRP_B: vector.b,
            SECRET_BLOCK: vector.secretBlock,
          },
        });
      } else {
        callback({ code: "Stop", message: "recorded" });
      }
    };
    const user = new CognitoUser({
      Username: "typed@example.ch",
      Pool: pool,
      Storage: { getItem: () => null, setItem() {}, removeItem() {}, clear() {} },
    });
    withClock(vector.at, () =>
      user.authenticateUser(new AuthenticationDetails({ Username: "typed@example.ch", Password: vector.password }), {
        onSuccess() {},
        onFailure() {},
      }),
    );
    return { srpA: sent.InitiateAuth.AuthParameters.SRP_A, responses: sent.RespondToAuthChallenge.ChallengeResponses };
  } finally {
    helperProto.generateRandomSmallA = draw;
  }
}

function vectors() {
  const signatures = cases.map((vector) => {
    const a = hexOf(`a/${vector.name}`, 128);
    const { srpA, responses } = signIn(vector, a);
    return {
      name: vector.name,
      user_pool_id: poolId,
      a,
      user_id: vector.userId,
      password: vector.password,
      salt: vector.salt,
      srp_b: vector.b,
      secret_block: vector.secretBlock,
      unix_seconds: vector.at,
      srp_a: srpA,
      timestamp: responses.TIMESTAMP,
      signature: responses.PASSWORD_CLAIM_SIGNATURE,
    };
  });
  const DateHelper = require("amazon-cognito-identity-js/lib/DateHelper.js").default;
  const instants = [
    0, 59, 86399, 951782400, 951868799, 1582934400, 1709164800, 1709251200, 1700000000, 4107456000, 4107542400,
    4107542399, 253402300799,
  ];
  const timestamps = instants.map((seconds) => ({
    unix_seconds: seconds,
    text: withClock(seconds, () => new DateHelper().getNowString()),
  }));
  return { signatures, timestamps };
}

const text = JSON.stringify(vectors(), null, 2) + "\n";
const checkAt = process.argv.indexOf("--check");
if (checkAt >= 0) {
  const fixture = readFileSync(process.argv[checkAt + 1], "utf8");
  if (fixture !== text) {
    console.error("SRP vectors differ from what amazon-cognito-identity-js computes now; regenerate them");
    process.exit(1);
  }
  console.log("SRP vectors match amazon-cognito-identity-js");
} else {
  process.stdout.write(text);
}
