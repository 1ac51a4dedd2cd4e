// Drives a freshly started pennyloft-server with Supabase's official JavaScript client
// (@supabase/supabase-js, with `ws` as the realtime transport) through everything the program
// uses: sign-up, sign-in, sign-out, the user and updateUser; select, insert, update and delete
// with eq filters, column lists, order desc nullslast, single() and maybeSingle(); rpc; and a
// realtime postgres_changes subscription. Then through the rest of the query builder as its documentation
// describes it: the other filters, renamed columns, counts and ranges, bulk inserts and upserts;
// and what the server refuses from a client bent on harm: overflowing sums, text PostgreSQL
// cannot hold, queries past the size limits and a flood of sign-ins.
//
//   node supabase_js_compat.mjs --server <pennyloft-server> --packages <folder for npm>
//
// The two packages are installed with npm into the packages folder (once; later runs reuse it).

import { spawn } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import path from 'node:path'
import assert from 'node:assert/strict'

const PACKAGES = { '@supabase/supabase-js': '2.100.0', ws: '8.18.3' }
const NPM_TIME_LIMIT_MS = 180_000
const STEP_TIME_LIMIT_MS = 10_000

function option(name) {
  const at = process.argv.indexOf(`--${name}`)
  if (at < 0 || at + 1 >= process.argv.length) fail(`missing --${name} <value>`)
  return process.argv[at + 1]
}

function fail(message) {
  console.error(`FAIL: ${message}`)
  process.exit(1)
}

function withTimeLimit(promise, ms, what) {
  let timer
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms)
  })
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer))
}

function installedVersion(folder, name) {
  const file = path.join(folder, 'node_modules', name, 'package.json')
  return existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')).version : null
}

async function installPackages(folder) {
  if (Object.entries(PACKAGES).every(([name, version]) => installedVersion(folder, name) === version)) return
  mkdirSync(folder, { recursive: true })
  writeFileSync(path.join(folder, 'package.json'),
    JSON.stringify({ name: 'pennyloft-compat', private: true, dependencies: PACKAGES }, null, 2))
  const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm'
  console.log(`installing ${Object.entries(PACKAGES).map(([n, v]) => `${n}@${v}`).join(', ')} into ${folder}`)
  const output = []
  const code = await new Promise((resolve) => {
    const child = spawn(npm, ['install', '--no-audit', '--no-fund', '--fetch-retries=1', '--fetch-timeout=30000'],
      { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'], shell: process.platform === 'win32' })
    child.stdout.on('data', (d) => output.push(d))
    child.stderr.on('data', (d) => output.push(d))
    const timer = setTimeout(() => { output.push(Buffer.from('\n(time limit reached)\n')); child.kill('SIGKILL') },
      NPM_TIME_LIMIT_MS)
    child.on('error', (error) => { output.push(Buffer.from(String(error))); resolve(-1) })
    child.on('close', (status) => { clearTimeout(timer); resolve(status) })
  })
  if (code !== 0) {
    fail(`npm could not install the Supabase client from its registry (exit ${code}). ` +
      `This test needs the npm registry (or a configured mirror) once; check the network and ` +
      `\`npm config get registry\`.\n${Buffer.concat(output).toString().slice(-2000)}`)
  }
}

// Starts the server on a free loopback port over a fresh data folder; resolves to its address
// and publishable key as it prints them.
function startServer(executable) {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'pennyloft-compat-'))
  const child = spawn(executable, ['--data', dataDir, '--listen', '127.0.0.1', '--port', '0'],
    { stdio: ['ignore', 'pipe', 'pipe'] })
  // The server writes its closing backup into the folder as it ends: the folder goes once it has.
  const exited = new Promise((resolve) => child.on('exit', resolve))
  const stop = async () => {
    child.kill()
    await withTimeLimit(exited, 10_000, 'stopping pennyloft-server').catch(() => child.kill('SIGKILL'))
    rmSync(dataDir, { recursive: true, force: true })
  }
  let text = ''
  const ready = new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      text += chunk
      const url = /listening on (\S+)/.exec(text)
      const key = /Publishable key: (\S+)/.exec(text)
      if (url && key) resolve({ url: url[1], anonKey: key[1], stop })
    })
    child.stderr.on('data', (chunk) => { text += chunk })
    child.on('error', reject)
    child.on('exit', (code) => reject(new Error(`pennyloft-server ended (exit ${code}) before it was ready:\n${text}`)))
  })
  return withTimeLimit(ready, 20_000, 'starting pennyloft-server').catch(async (error) => { await stop(); throw error })
}

// Waits for the next value a callback delivers, with a time limit.
class Inbox {
  constructor() { this.items = []; this.waiters = [] }
  put(item) {
    const waiter = this.waiters.findIndex((w) => w.accept(item))
    if (waiter >= 0) this.waiters.splice(waiter, 1)[0].resolve(item)
    else this.items.push(item)
  }
  next(accept, what) {
    const at = this.items.findIndex(accept)
    if (at >= 0) return Promise.resolve(this.items.splice(at, 1)[0])
    return withTimeLimit(new Promise((resolve) => this.waiters.push({ accept, resolve })), STEP_TIME_LIMIT_MS, what)
  }
}

function ok(result, what) {
  assert.equal(result.error, null, `${what}: ${JSON.stringify(result.error)}`)
  console.log(`ok - ${what}`)
  return result.data
}

// Subscribes to every change of `transactions`; resolves once the server has confirmed.
async function subscribeToTransactions(client, name) {
  const changes = new Inbox()
  const statuses = new Inbox()
  const channel = client.channel(name)
    .on('postgres_changes', { event: '*', schema: 'public', table: 'transactions' }, (payload) => changes.put(payload))
    .subscribe((status, error) => statuses.put({ status, error }))
  const subscribed = await statuses.next(() => true, `realtime subscription ${name}`)
  assert.equal(subscribed.status, 'SUBSCRIBED', `subscription ${name}: ${subscribed.error}`)
  console.log(`ok - subscribed ${name} (protocol ${client.realtime.vsn})`)
  return { channel, changes }
}

// The filters, renamed columns, counts, ranges, bulk inserts and upserts of the query builder.
async function checkQueryBuilder(supabase) {
  const rows = ok(await supabase.from('transactions').insert([
    { amount: 10, type: 'expense', category: '餐饮', description: 'Morning Coffee', time: '2026-08-15T08:00:00' },
    { amount: 20, type: 'expense', category: null, description: 'morning coffee beans', time: '2026-08-15T09:00:00.5' },
    { amount: 30, type: 'expense', category: '交通', description: 'taxi, airport', time: '2026-08-16T00:00:00' },
    { amount: 40, type: 'expense', category: 'a,b', description: '100% juice', time: '2026-08-14 23:59:59' },
  ]).select('id,amount'), 'bulk insert of transactions')
  assert.equal(rows.length, 4)

  const amounts = async (build, what) => {
    const data = ok(await build(supabase.from('transactions').select('amount').order('amount')), what)
    return data.map((r) => r.amount)
  }
  const cases = [
    ['eq with a space', (q) => q.eq('description', 'Morning Coffee'), [10]],
    ['neq leaves NULL out', (q) => q.neq('category', '餐饮'), [30, 40]],
    ['in numbers', (q) => q.in('amount', [10, 40]), [10, 40]],
    ['in texts with a comma', (q) => q.in('category', ['a,b', '交通']), [30, 40]],
    ['not is null', (q) => q.not('category', 'is', null), [10, 30, 40]],
    ['like with %', (q) => q.like('description', '%Coffee%'), [10]],
    ['like with *', (q) => q.like('description', '*Coffee*'), [10]],
    ['ilike', (q) => q.ilike('description', '%coffee%'), [10, 20]],
    ['or with nested and', (q) => q.or('amount.lt.15,and(category.is.null,amount.gt.15)'), [10, 20]],
    ['gte on a time with a space', (q) => q.gte('time', '2026-08-15 09:00:00'), [20, 30]],
    ['lt on a date', (q) => q.lt('time', '2026-08-15'), [40]],
    ['likeAnyOf', (q) => q.likeAnyOf('description', ['%juice%', 'taxi%']), [30, 40]],
    ['filter', (q) => q.filter('amount', 'in', '(20,30)'), [20, 30]],
    ['match', (q) => q.match({ amount: 30, category: '交通' }), [30]],
  ]
  for (const [what, build, expected] of cases) assert.deepEqual(await amounts(build, what), expected, what)

  const renamed = ok(await supabase.from('transactions').select('id,amount,cat:category').eq('amount', 30), 'renamed column')
  assert.deepEqual(renamed, [{ id: rows[2].id, amount: 30, cat: '交通' }])

  const counted = await supabase.from('transactions').select('*', { count: 'exact', head: true }).gte('amount', 10)
  assert.equal(counted.error, null, JSON.stringify(counted.error))
  assert.equal(counted.count, 4, 'HEAD with count=exact')
  assert.equal(counted.status, 200)
  const page = await supabase.from('transactions').select('amount', { count: 'exact' }).gte('amount', 10).order('amount').range(0, 1)
  assert.equal(page.status, 206, 'a partial range is 206')
  assert.equal(page.count, 4)
  assert.deepEqual(page.data.map((r) => r.amount), [10, 20])
  const beyond = await supabase.from('transactions').select('amount', { count: 'exact' }).gte('amount', 10).range(10, 12)
  assert.equal(beyond.status, 416, 'a range past the end is 416')
  assert.equal(beyond.error?.code, 'PGRST103')
  console.log('ok - counts and ranges')
  ok(await supabase.from('transactions').delete().in('id', rows.map((r) => r.id)), 'delete with in')

  const base = { type: 'cash', balance: 1, created_time: '2026-08-01T09:00:00', updated_time: '2026-08-01T09:00:00' }
  const nulls = ok(await supabase.from('accounts').insert([{ ...base, name: 'usd', currency: 'USD' }, { ...base, name: 'plain' }])
    .select('name,currency'), 'bulk insert with a missing key')
  assert.equal(nulls[1].currency, null, 'a missing key is NULL')
  const defaults = ok(await supabase.from('accounts').insert([{ ...base, name: 'usd', currency: 'USD' }, { ...base, name: 'plain' }],
    { defaultToNull: false }).select('name,currency'), 'bulk insert with defaults')
  assert.equal(defaults[1].currency, 'CNY', 'missing=default takes the default')

  const upserted = ok(await supabase.from('accounts').upsert([{ ...base, name: 'up-1' }, { ...base, name: 'up-2' }], { onConflict: 'id' })
    .select('name'), 'upsert of new rows')
  assert.equal(upserted.length, 2)
  ok(await supabase.from('accounts').upsert({ ...base, name: 'up-3' }, { ignoreDuplicates: true }), 'upsert ignoring duplicates')
  const chosen = await supabase.from('accounts').upsert({ ...base, id: nulls[0].id ?? 1, name: 'taken' })
  assert.equal(chosen.status, 403, 'an upsert naming an id is refused')
  assert.equal(chosen.error?.code, '42501')
  const badKey = await supabase.from('accounts').upsert({ ...base, name: 'x' }, { onConflict: 'name' })
  assert.equal(badKey.error?.code, '42P10', 'on_conflict must name a unique key')
  ok(await supabase.from('accounts').delete().like('name', 'up-*'), 'delete with like')
}

// What the server refuses as PostgreSQL and GoTrue would, seen through the client's errors.
async function checkRefusals(supabase) {
  const base = { type: 'cash', balance: 0, created_time: '2026-08-01T09:00:00', updated_time: '2026-08-01T09:00:00' }
  const account = ok(await supabase.from('accounts').insert({ ...base, name: 'overflow' }).select('id').single(),
    'account for the overflow')
  const huge = { account_id: account.id, delta: 1e308 }
  ok(await supabase.rpc('adjust_account_balance', huge), 'rpc up to the largest double')
  const overflow = await supabase.rpc('adjust_account_balance', huge)
  assert.equal(overflow.error?.code, '22003', 'an overflowing sum is refused')
  const kept = ok(await supabase.from('accounts').select('balance').eq('id', account.id).single(), 'balance after the overflow')
  assert.equal(kept.balance, 1e308, 'the balance before the refused sum stays')

  const namesNow = async (what) => ok(await supabase.from('accounts').select('name').order('id'), what).map((r) => r.name)
  const before = await namesNow('accounts before the refusals')
  const many = (n) => Array.from({ length: n }, (_, i) => i)
  const cases = [
    ['NUL in text', () => supabase.from('accounts').insert({ ...base, name: 'a\u0000b' }), 400, '22P05'],
    ['a lone surrogate', () => supabase.from('accounts').insert({ ...base, name: 'x\uD800y' }), 400, 'PGRST102'],
    ['1,001 list values', () => supabase.from('accounts').select('id').in('id', many(1001)), 400, '54001'],
    ['101 filters', () => many(101).reduce((q, i) => q.neq('id', i), supabase.from('accounts').select('id')), 400, '54001'],
    ['21 order terms', () => many(21).reduce((q) => q.order('id'), supabase.from('accounts').select('id')), 400, '54001'],
    ['an unknown operator', () => supabase.from('accounts').select('id').filter('id', 'between', '1'), 400, 'PGRST100'],
    ['SQL as a column', () => supabase.from('accounts').select('id').eq('id;drop table accounts', 1), 400, '42703'],
  ]
  for (const [what, send, status, code] of cases) {
    const refused = await send()
    assert.equal(refused.status, status, `${what}: ${JSON.stringify(refused.error)}`)
    assert.equal(refused.error?.code, code, `${what}: ${JSON.stringify(refused.error)}`)
    console.log(`ok - refused: ${what}`)
  }
  assert.deepEqual(await namesNow('accounts after the refusals'), before, 'no refused row was stored')
  ok(await supabase.from('accounts').delete().eq('id', account.id), 'delete the overflow account')
}

// Sign-ins with ever new addresses from one client end in 429 once the address's share of
// password checks is spent. Every later password check from this machine is refused too.
async function checkSignInFlood(createClient, server, options) {
  const flooder = createClient(server.url, server.anonKey, options)
  for (let attempt = 0; attempt < 40; ++attempt) {
    const { error } = await flooder.auth.signInWithPassword({ email: `flood-${attempt}@example.com`, password: 'not it 1' })
    assert.ok(error, 'a sign-in of an unknown address fails')
    if (error.status === 429) {
      assert.equal(error.code, 'over_request_rate_limit')
      console.log(`ok - sign-in flood answered 429 after ${attempt} attempts`)
      return
    }
    assert.equal(error.status, 400, `sign-in attempt ${attempt}: ${error.message}`)
  }
  assert.fail('40 sign-ins with new addresses were never answered 429')
}

async function run(createClient, WebSocket, server) {
  const options = { auth: { persistSession: false, autoRefreshToken: false }, realtime: { transport: WebSocket } }
  const supabase = createClient(server.url, server.anonKey, options)
  const other = createClient(server.url, server.anonKey, options)
  const email = `compat-${Date.now()}@example.com`
  const password = 'correct horse 1'

  const signedUp = ok(await supabase.auth.signUp({ email, password }), 'sign-up')
  assert.ok(signedUp.session?.access_token, 'sign-up gives a session')
  const userId = signedUp.user.id
  ok(await supabase.auth.signOut(), 'sign-out')
  assert.equal((await supabase.auth.getSession()).data.session, null, 'no session after sign-out')
  const wrong = await supabase.auth.signInWithPassword({ email, password: 'wrong password' })
  assert.ok(wrong.error, 'a wrong password is refused')
  const signedIn = ok(await supabase.auth.signInWithPassword({ email, password }), 'sign-in')
  assert.equal(signedIn.user.id, userId)
  const user = ok(await supabase.auth.getUser(), 'user')
  assert.equal(user.user.email, email)
  ok(await other.auth.signUp({ email: `other-${email}`, password }), 'second user sign-up')

  // The subscriptions come first, so every change below must arrive on them. The second
  // client speaks the older object framing of the protocol, as the program's own client does.
  const { channel, changes } = await subscribeToTransactions(supabase, 'compat-transactions')
  const legacy = createClient(server.url, server.anonKey, { ...options, realtime: { transport: WebSocket, vsn: '1.0.0' } })
  ok(await legacy.auth.signInWithPassword({ email, password }), 'second sign-in of the same user')
  const legacyStream = await subscribeToTransactions(legacy, 'compat-legacy')

  const account = ok(await supabase.from('accounts')
    .insert({ name: '招商银行', type: 'bank', balance: 100, created_time: '2026-08-01T09:00:00', updated_time: '2026-08-01T09:00:00' })
    .select('id').single(), 'insert returning id')
  assert.equal(typeof account.id, 'number')

  const rows = [
    { from_account: account.id, amount: 12.5, type: 'expense', category: '餐饮', time: '2026-08-01T12:30:00' },
    { from_account: account.id, amount: 30, type: 'expense', category: '交通', time: '2026-08-03T08:00:00' },
  ]
  const inserted = []
  for (const row of rows) {
    const stored = ok(await supabase.from('transactions').insert(row).select().single(), 'insert returning the row')
    assert.equal(stored.user_id, userId, 'the server fills user_id')
    inserted.push(stored)
    const event = await changes.next((p) => p.eventType === 'INSERT' && p.new.id === stored.id, 'INSERT event')
    assert.equal(event.table, 'transactions')
    assert.equal(event.new.amount, row.amount)
    await legacyStream.changes.next((p) => p.eventType === 'INSERT' && p.new.id === stored.id, 'INSERT event, 1.0.0')
  }
  ok(await other.from('transactions').insert({ amount: 1, type: 'income', time: '2026-08-02T00:00:00' }), 'other user insert')

  const listed = ok(await supabase.from('transactions').select('*')
    .order('time', { ascending: false, nullsFirst: false }), 'select ordered')
  assert.deepEqual(listed.map((r) => r.id), [inserted[1].id, inserted[0].id], 'newest time first, own rows only')

  const picked = ok(await supabase.from('transactions').select('id,amount')
    .eq('category', '餐饮').eq('from_account', account.id), 'select columns with eq filters')
  assert.deepEqual(picked, [{ id: inserted[0].id, amount: 12.5 }])

  const one = ok(await supabase.from('accounts').select('balance').eq('id', account.id).single(), 'single')
  assert.equal(one.balance, 100)
  const none = await supabase.from('accounts').select('*').eq('id', account.id + 1000).single()
  assert.ok(none.error, 'single() on no row is an error')
  const maybe = ok(await supabase.from('accounts').select('*').eq('id', account.id + 1000).maybeSingle(), 'maybeSingle')
  assert.equal(maybe, null)

  ok(await supabase.from('transactions').update({ amount: 15 }).eq('id', inserted[0].id), 'update')
  const updated = await changes.next((p) => p.eventType === 'UPDATE' && p.new.id === inserted[0].id, 'UPDATE event')
  assert.equal(updated.new.amount, 15)
  assert.deepEqual(updated.old, {}, 'no old row of an update, as under the default replica identity')

  ok(await supabase.rpc('adjust_account_balance', { account_id: account.id, delta: -15 }), 'rpc')
  const balance = ok(await supabase.from('accounts').select('balance').eq('id', account.id).single(), 'balance')
  assert.equal(balance.balance, 85)

  ok(await supabase.from('transactions').delete().eq('id', inserted[1].id), 'delete by id')
  const deleted = await changes.next((p) => p.eventType === 'DELETE' && p.old.id === inserted[1].id, 'DELETE event')
  assert.deepEqual(deleted.new, {})
  assert.deepEqual(deleted.old, { id: inserted[1].id }, 'only the key of a deleted row')

  ok(await supabase.from('transactions').delete().eq('user_id', userId), 'delete by owner')
  assert.deepEqual(ok(await supabase.from('transactions').select('id'), 'select after delete'), [])
  assert.equal(ok(await other.from('transactions').select('id'), 'other user rows').length, 1, 'other rows untouched')

  await checkQueryBuilder(supabase)
  await checkRefusals(supabase)

  // The other user's insert never reached this subscription.
  assert.ok(!changes.items.some((p) => p.new?.user_id && p.new.user_id !== userId), 'only own rows on the stream')

  // updateUser: metadata and a new password, which serves the next sign-in while this session
  // goes on.
  const changedUser = ok(await supabase.auth.updateUser({ password: 'a new password 2', data: { theme: 'dark' } }), 'updateUser')
  assert.equal(changedUser.user.user_metadata.theme, 'dark')
  ok(await supabase.from('accounts').select('id'), 'the session goes on after a password change')
  const fresh = createClient(server.url, server.anonKey, options)
  assert.ok((await fresh.auth.signInWithPassword({ email, password })).error, 'the old password no longer signs in')
  ok(await fresh.auth.signInWithPassword({ email, password: 'a new password 2' }), 'the new password signs in')

  await supabase.removeChannel(channel)
  ok(await supabase.auth.signOut(), 'final sign-out')
  await checkSignInFlood(createClient, server, options)
  for (const client of [supabase, other, legacy, fresh]) client.realtime.disconnect()
}

const serverExecutable = option('server')
const packagesFolder = path.resolve(option('packages'))
await installPackages(packagesFolder)
const require = createRequire(path.join(packagesFolder, 'package.json'))
const { createClient } = require('@supabase/supabase-js')
const WebSocket = require('ws')

const server = await startServer(serverExecutable).catch((error) => fail(error.message))
try {
  await withTimeLimit(run(createClient, WebSocket, server), 120_000, 'the whole run')
  console.log('PASS: supabase-js works against pennyloft-server')
} catch (error) {
  await server.stop()
  fail(error.stack ?? String(error))
}
await server.stop()
process.exit(0)
