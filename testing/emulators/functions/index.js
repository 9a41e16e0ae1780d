"use strict";
// Callable functions for the conformance tests of the backend function client and the session
// controller. They exercise the protocol only: echo, each error status, a slow reply, and the
// two account recovery functions the controller calls, reduced to what a test can check.

const { onCall, HttpsError } = require("firebase-functions/v2/https");
const { initializeApp } = require("firebase-admin/app");
const { getAuth } = require("firebase-admin/auth");

initializeApp();

// The caller's uid (null without a valid token) and the data as received.
exports.echo = onCall((request) => ({
  uid: request.auth ? request.auth.uid : null,
  data: request.data,
}));

// Fails with the status named in data.status, data.message and data.details.
exports.fail = onCall((request) => {
  const { status, message, details } = request.data || {};
  throw new HttpsError(status, message, details);
});

// Answers after data.ms milliseconds.
exports.sleep = onCall(async (request) => {
  const ms = Number((request.data || {}).ms) || 0;
  await new Promise((resolve) => setTimeout(resolve, ms));
  return { slept: ms };
});

// Keeps the signed-in caller's two answers (in the account's custom claims, which outlive the
// function's worker).
exports.setDiroRecoveryQuestions = onCall(async (request) => {
  if (!request.auth) throw new HttpsError("unauthenticated", "Sign in first.");
  const { username, firstPet, firstJob } = request.data || {};
  await getAuth().setCustomUserClaims(request.auth.uid, {
    recovery: { username, firstPet, firstJob },
  });
  return { saved: true };
});

// Sets a new password when both answers match the ones kept for that username.
exports.recoverDiroPassword = onCall(async (request) => {
  const { username, firstPet, firstJob, newPassword } = request.data || {};
  const { users } = await getAuth().listUsers(1000);
  const user = users.find((candidate) => {
    const kept = (candidate.customClaims || {}).recovery;
    return kept && kept.username === username;
  });
  const kept = user && user.customClaims.recovery;
  if (!kept || kept.firstPet !== firstPet || kept.firstJob !== firstJob) {
    throw new HttpsError("permission-denied", "Those answers do not match.");
  }
  await getAuth().updateUser(user.uid, { password: newPassword });
  return { recovered: true };
});
