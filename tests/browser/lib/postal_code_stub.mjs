// The postal-code service on loopback: a JSONP answer for 01001-000, "erro"
// for any other code. The server it gives keeps the paths asked for in
// `asked`, in order.
import { createServer } from 'node:http';
import { after, before } from './timed-test.mjs';
import { launchBrowserContexts } from './harness.mjs';
import { startServerWithFixtures } from './fixtures.mjs';
import { configureLayout } from './main_screen.mjs';

export function startPostalCodeStub() {
  return new Promise((resolve) => {
    const http = createServer((request, response) => {
      const url = new URL(request.url, 'http://127.0.0.1');
      http.asked.push(url.pathname);
      const answer = url.pathname === '/ws/01001000/json/'
        ? { cep: '01001-000', logradouro: 'Praça da Sé', bairro: 'Sé', localidade: 'São Paulo', uf: 'SP', ibge: '3550308' }
        : { erro: true };
      response.writeHead(200, { 'content-type': 'application/javascript' });
      response.end(`${url.searchParams.get('callback')}(${JSON.stringify(answer)});`);
    });
    http.asked = [];
    http.listen(0, '127.0.0.1', () => resolve(http));
  });
}

// The product's server over the fixtures on database `kind`, asking the stub
// for postal codes, and a browser: the test file's before and after hooks
// start and stop them (`product.server`, `product.browsers`, `product.stub`).
export function productWithPostalCodeStub(kind) {
  const product = {};
  before(async () => {
    product.browsers = await launchBrowserContexts();
    product.stub = await startPostalCodeStub();
    product.server = await startServerWithFixtures(kind, {
      sections: `[Services]\r\npostal_code_service=http://127.0.0.1:${product.stub.address().port}/\r\n`,
    });
    configureLayout(product.server, 'menu_type=3\r\n');
  });
  after(async () => {
    await product.browsers?.close();
    await product.server?.stop();
    product.server?.cleanup();
    await new Promise((resolve) => (product.stub ? product.stub.close(resolve) : resolve()));
  });
  return product;
}
