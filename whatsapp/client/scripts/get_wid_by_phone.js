async (number) => {
  const wid = window.Store.WidFactory.createWid(number + '@c.us');
  const result = await window.Store.QueryExist(wid);
  return result?.wid ?? null;
}
