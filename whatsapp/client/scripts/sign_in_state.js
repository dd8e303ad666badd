async () => {
  const socket = window.AuthStore.AppState;
  const transient = ['OPENING', 'UNLAUNCHED', 'PAIRING'];
  if (transient.includes(socket.state)) {
    await new Promise((resolve) => {
      const listener = (_socket, state) => {
        if (transient.includes(state)) return;
        socket.off('change:state', listener);
        resolve();
      };
      socket.on('change:state', listener);
    });
  }
  return socket.state === 'UNPAIRED' || socket.state === 'UNPAIRED_IDLE';
}
