// The stand-in is trusted only because the provider's own JavaScript client signs in against it.
import { after, before, beforeEach, describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  AuthenticationDetails,
  CognitoRefreshToken,
  CognitoUser,
  CognitoUserPool,
  type CognitoUserSession,
} from "amazon-cognito-identity-js";
import { IdentityStandIn } from "./server.ts";

const standIn = new IdentityStandIn();
let pool: CognitoUserPool;

before(async () => {
  const port = await standIn.listen(0);
  pool = new CognitoUserPool({
    UserPoolId: standIn.poolId,
    ClientId: standIn.clientId,
    endpoint: `http://127.0.0.1:${port}/`,
  });
});
after(() => standIn.close());
beforeEach(() => standIn.reset());

type Outcome =
  | { kind: "success"; session: CognitoUserSession }
  | { kind: "failure"; code: string; message: string }
  | { kind: "newPasswordRequired" | "totpRequired" };

function settle(resolve: (o: Outcome) => void) {
  return {
    onSuccess: (session: CognitoUserSession) => resolve({ kind: "success", session }),
    onFailure: (error: { code: string; message: string }) =>
      resolve({ kind: "failure", code: error.code, message: error.message }),
    newPasswordRequired: () => resolve({ kind: "newPasswordRequired" }),
    totpRequired: () => resolve({ kind: "totpRequired" }),
  };
}

function userOf(email: string): CognitoUser {
  return new CognitoUser({ Username: email, Pool: pool });
}

function signIn(user: CognitoUser, password: string): Promise<Outcome> {
  return new Promise((resolve) =>
    user.authenticateUser(
      new AuthenticationDetails({ Username: user.getUsername(), Password: password }),
      settle(resolve),
    ),
  );
}

describe("password sign-in with SRP", () => {
  test("the right password signs in", async () => {
    const outcome = await signIn(userOf("anna@example.ch"), "Correct-horse-1");
    assert.equal(outcome.kind, "success");
  });

  test("a wrong password is refused as the provider refuses it", async () => {
    const outcome = await signIn(userOf("anna@example.ch"), "Correct-horse-2");
    assert.deepEqual(outcome, {
      kind: "failure",
      code: "NotAuthorizedException",
      message: "Incorrect username or password.",
    });
  });

  test("an unknown user is refused", async () => {
    const outcome = await signIn(userOf("nobody@example.ch"), "x");
    assert.equal(outcome.kind === "failure" && outcome.code, "UserNotFoundException");
  });

  test("five wrong passwords lock the user out, the right one included", async () => {
    for (let attempt = 0; attempt < 5; attempt++) await signIn(userOf("anna@example.ch"), "Wrong-horse-1");
    const outcome = await signIn(userOf("anna@example.ch"), "Correct-horse-1");
    assert.deepEqual(outcome, {
      kind: "failure",
      code: "NotAuthorizedException",
      message: "Password attempts exceeded",
    });
  });

  test("a user not yet confirmed is refused after the right password", async () => {
    const outcome = await signIn(userOf("unconfirmed@example.ch"), "Correct-horse-5");
    assert.deepEqual(outcome, {
      kind: "failure",
      code: "UserNotConfirmedException",
      message: "User is not confirmed.",
    });
  });

  test("a temporary password is replaced, then the new one signs in", async () => {
    const user = userOf("new@example.ch");
    assert.equal((await signIn(user, "Temporary-1")).kind, "newPasswordRequired");
    const done = await new Promise<Outcome>((resolve) =>
      user.completeNewPasswordChallenge("Brand-new-pass-1", {}, settle(resolve)),
    );
    assert.equal(done.kind, "success");
    assert.equal((await signIn(userOf("new@example.ch"), "Brand-new-pass-1")).kind, "success");
  });

  test("a wrong one-time code keeps the challenge, the right one signs in", async () => {
    const user = userOf("mfa@example.ch");
    assert.equal((await signIn(user, "Correct-horse-2")).kind, "totpRequired");
    const wrong = await new Promise<Outcome>((resolve) =>
      user.sendMFACode("000000", settle(resolve), "SOFTWARE_TOKEN_MFA"),
    );
    assert.equal(wrong.kind === "failure" && wrong.code, "CodeMismatchException");
    const right = await new Promise<Outcome>((resolve) =>
      user.sendMFACode("123456", settle(resolve), "SOFTWARE_TOKEN_MFA"),
    );
    assert.equal(right.kind, "success");
  });
});

describe("refresh and password reset", () => {
  test("a refresh token gives new tokens and is counted", async () => {
    const user = userOf("anna@example.ch");
    const outcome = await signIn(user, "Correct-horse-1");
    assert.equal(outcome.kind, "success");
    const token = (outcome as { session: CognitoUserSession }).session.getRefreshToken().getToken();
    const refreshed = await new Promise<CognitoUserSession>((resolve, reject) =>
      user.refreshSession(new CognitoRefreshToken({ RefreshToken: token }), (error, session) =>
        error ? reject(error) : resolve(session),
      ),
    );
    assert.ok(refreshed.getIdToken().getJwtToken());
    assert.equal(standIn.refreshCount(), 1);
  });

  test("a reset code replaces the password", async () => {
    const user = userOf("anna@example.ch");
    const sent = await new Promise<unknown>((resolve, reject) =>
      user.forgotPassword({ onSuccess: resolve, onFailure: reject }),
    );
    assert.deepEqual(sent, {
      CodeDeliveryDetails: { AttributeName: "email", DeliveryMedium: "EMAIL", Destination: "a***@e***" },
    });
    await new Promise((resolve, reject) =>
      user.confirmPassword("135790", "Other-pass-9", { onSuccess: resolve, onFailure: reject }),
    );
    assert.equal((await signIn(userOf("anna@example.ch"), "Other-pass-9")).kind, "success");
  });
});

describe("test controls", () => {
  test("a scripted error is answered once, in the provider's error shape", async () => {
    standIn.script({
      operation: "InitiateAuth",
      body: { __type: "com.amazonaws#TooManyRequestsException", message: "Rate exceeded" },
    });
    const first = await signIn(userOf("anna@example.ch"), "Correct-horse-1");
    assert.deepEqual(first, { kind: "failure", code: "TooManyRequestsException", message: "Rate exceeded" });
    assert.equal((await signIn(userOf("anna@example.ch"), "Correct-horse-1")).kind, "success");
  });

  test("requests are logged with their headers in order and their raw body", async () => {
    await signIn(userOf("anna@example.ch"), "Correct-horse-1");
    assert.deepEqual(
      standIn.log.map((r) => r.operation),
      ["InitiateAuth", "RespondToAuthChallenge"],
    );
    const target = standIn.log[0].headers.find(([name]) => name.toLowerCase() === "x-amz-target");
    assert.equal(target?.[1], "AWSCognitoIdentityProviderService.InitiateAuth");
    assert.equal(JSON.parse(standIn.log[0].body).AuthFlow, "USER_SRP_AUTH");
  });
});
