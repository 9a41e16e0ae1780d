// Drives a document database through the service's own generated REST client
// (@googleapis/firestore, v1), the way an outside program would, and prints one JSON line per
// step with what the client parsed. Used to hold the loopback fake to the published protocol.
//
//   node drive_documents.js <packages dir> <root URL> <project id> <identity token>
//
// The caller seeds users/alice {name: "Alice", tags: ["a"]}, users/bob {name: "Bob", tags: ["a", "b"]}
// and chats/c {n: 1}. Any unexpected outcome ends the script with status 1.
'use strict';

const path = require('path');
const [packages, rootUrl, project, token] = process.argv.slice(2);
const {firestore, auth} = require(path.join(packages, 'node_modules', '@googleapis', 'firestore'));

const credentials = new auth.OAuth2();
credentials.setCredentials({access_token: token});
const documents = firestore({version: 'v1', rootUrl, auth: credentials}).projects.databases.documents;
const database = `projects/${project}/databases/(default)`;
const root = `${database}/documents`;

function report(step, value) {
  process.stdout.write(JSON.stringify({step, ...value}) + '\n');
}

function require_(condition, what) {
  if (!condition) throw new Error(`unexpected: ${what}`);
}

// The service's error reply as the client parses it.
async function refusal(call) {
  try {
    await call();
  } catch (error) {
    const body = error.response && error.response.data && error.response.data.error;
    return {httpStatus: error.response ? error.response.status : 0, status: body ? body.status : null};
  }
  throw new Error('unexpected: the call succeeded');
}

async function main() {
  const alice = (await documents.get({name: `${root}/users/alice`})).data;
  require_(alice.name === `${root}/users/alice`, 'document name');
  require_(alice.fields.name.stringValue === 'Alice', 'typed string field');
  require_(Date.parse(alice.updateTime) >= Date.parse(alice.createTime), 'times');
  report('get', {name: alice.name, updateTime: alice.updateTime});

  const missing = await refusal(() => documents.get({name: `${root}/users/nobody`}));
  require_(missing.httpStatus === 404 && missing.status === 'NOT_FOUND', 'missing document');
  report('get missing', missing);

  const found = (await documents.runQuery({
    parent: root,
    requestBody: {
      structuredQuery: {
        from: [{collectionId: 'users'}],
        where: {compositeFilter: {op: 'AND', filters: [
          {fieldFilter: {field: {fieldPath: 'tags'}, op: 'ARRAY_CONTAINS', value: {stringValue: 'b'}}},
          {fieldFilter: {field: {fieldPath: 'name'}, op: 'EQUAL', value: {stringValue: 'Bob'}}},
        ]}},
        orderBy: [{field: {fieldPath: 'name'}, direction: 'DESCENDING'}],
        limit: 5,
      },
    },
  })).data;
  const names = found.filter((entry) => entry.document).map((entry) => entry.document.name);
  require_(names.length === 1 && names[0] === `${root}/users/bob`, 'composite query');
  require_(found.every((entry) => typeof entry.readTime === 'string'), 'read times');
  report('runQuery', {names});

  const committed = (await documents.commit({
    database,
    requestBody: {
      writes: [{
        update: {name: `${root}/users/alice`, fields: {name: {stringValue: 'Al'}, city: {stringValue: 'Salem'}}},
        updateMask: {fieldPaths: ['name']},
        updateTransforms: [
          {fieldPath: 'seenAt', setToServerValue: 'REQUEST_TIME'},
          {fieldPath: 'tags', appendMissingElements: {values: [{stringValue: 'a'}, {stringValue: 'z'}]}},
        ],
        currentDocument: {updateTime: alice.updateTime},
      }],
    },
  })).data;
  require_(committed.writeResults.length === 1, 'one write result');
  require_(committed.writeResults[0].transformResults.length === 2, 'transform results');
  require_(Date.parse(committed.commitTime) > Date.parse(alice.updateTime), 'commit time');
  report('commit', {commitTime: committed.commitTime, updateTime: committed.writeResults[0].updateTime});

  const stale = await refusal(() => documents.commit({
    database,
    requestBody: {writes: [{
      update: {name: `${root}/users/alice`, fields: {name: {stringValue: 'Again'}}},
      updateMask: {fieldPaths: ['name']},
      currentDocument: {updateTime: alice.updateTime},
    }]},
  }));
  require_(stale.httpStatus === 400 && stale.status === 'FAILED_PRECONDITION', 'broken precondition');
  report('commit stale', stale);

  const begun = (await documents.beginTransaction({database, requestBody: {options: {readWrite: {}}}})).data;
  require_(typeof begun.transaction === 'string' && begun.transaction.length > 0, 'transaction id');
  const read = (await documents.get({name: `${root}/chats/c`, transaction: begun.transaction})).data;
  require_(read.fields.n.integerValue === '1', 'read inside the transaction');
  await documents.rollback({database, requestBody: {transaction: begun.transaction}});
  report('rollback', {transaction: begun.transaction});

  const second = (await documents.beginTransaction({database, requestBody: {options: {readWrite: {}}}})).data;
  await documents.get({name: `${root}/chats/c`, transaction: second.transaction});
  await documents.commit({database, requestBody: {writes: [{
    update: {name: `${root}/chats/c`, fields: {n: {integerValue: '2'}}},
  }]}});
  const aborted = await refusal(() => documents.commit({
    database,
    requestBody: {transaction: second.transaction, writes: [{
      update: {name: `${root}/chats/c`, fields: {n: {integerValue: '3'}}},
    }]},
  }));
  require_(aborted.httpStatus === 409 && aborted.status === 'ABORTED', 'aborted transaction');
  report('aborted', aborted);
}

main().then(() => report('done', {}), (error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
