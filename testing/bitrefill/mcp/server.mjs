// The tool protocol's own Streamable HTTP server transport, stateless, with two test tools,
// on a free loopback port that it prints as its first line. POST /mcp/json answers as JSON,
// POST /mcp/stream as an event stream. The tests' provider fake checks the bearer token and
// forwards tool requests here.
import http from 'node:http';
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StreamableHTTPServerTransport } from '@modelcontextprotocol/sdk/server/streamableHttp.js';
import { z } from 'zod';

function makeServer() {
  const server = new McpServer({ name: 'diro-test-provider', version: '1.0.0' });
  server.tool('search-products', { query: z.string() }, async ({ query }) => ({
    content: [{ type: 'text', text: JSON.stringify({ query, products: [{ id: 'p1', name: 'Café card' }] }) }],
  }));
  server.tool('get-balances', {}, async () => ({
    content: [{ type: 'text', text: 'balances[2]{currency,amount}:\n  USD,12.5\n  EUR,3' }],
  }));
  return server;
}

const httpServer = http.createServer(async (req, res) => {
  const json = req.url === '/mcp/json';
  if (req.method !== 'POST' || (!json && req.url !== '/mcp/stream')) {
    res.writeHead(404).end();
    return;
  }
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  let body;
  try {
    body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
  } catch {
    res.writeHead(400).end();
    return;
  }
  const server = makeServer();
  const transport = new StreamableHTTPServerTransport({ sessionIdGenerator: undefined, enableJsonResponse: json });
  res.on('close', () => {
    transport.close();
    server.close();
  });
  await server.connect(transport);
  await transport.handleRequest(req, res, body);
});

httpServer.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${httpServer.address().port}\n`);
});
